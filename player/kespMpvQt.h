#ifndef KESPMPVQT_H
#define KESPMPVQT_H

// Our own Qt glue for the libmpv client API: a shared handle that destroys the
// client with its last copy, and conversion between QVariant and mpv_node.

#include <mpv/client.h>

#include <QVariant>

#include <memory>

namespace kespMpv {

// Shared ownership of one libmpv client; the last copy calls
// mpv_terminate_destroy.
class Handle
{
public:
    Handle() = default;
    static Handle fromRawHandle(mpv_handle* handle);

    mpv_handle* get() const { return m_handle.get(); }
    operator mpv_handle*() const { return m_handle.get(); }
    bool isNull() const { return !m_handle; }
    void reset() { m_handle.reset(); }

private:
    std::shared_ptr<mpv_handle> m_handle;
};

// A libmpv node tree as QVariant: maps become QVariantMap, arrays
// QVariantList, byte arrays QByteArray, scalars their plain types; a node
// without a value becomes an invalid QVariant.
QVariant nodeToVariant(const mpv_node* node);

// Builds an mpv_node tree from a QVariant and owns its memory. Strings and
// string lists become MPV_FORMAT_STRING / node arrays, whole numbers INT64,
// floating numbers DOUBLE, booleans FLAG, maps node maps. Other types that
// convert to text are sent as text; the rest as MPV_FORMAT_NONE.
class NodeBuilder
{
public:
    explicit NodeBuilder(const QVariant& value);
    ~NodeBuilder();
    NodeBuilder(const NodeBuilder&) = delete;
    NodeBuilder& operator=(const NodeBuilder&) = delete;

    mpv_node* node() { return &m_node; }

private:
    mpv_node m_node;
};

} // namespace kespMpv

#endif // KESPMPVQT_H
