/*
 * Ties libmpv's C data to Qt's types in both directions. Reading copies a node tree recursively
 * into QVariants, so the result does not depend on the node's memory. Writing goes through
 * NodeBuilder, whose constructor fills a tree allocated with malloc and calloc and whose
 * destructor frees it with the matching walk. A format added to the filling side therefore needs
 * its counterpart in release.
 */
#include "kespMpvQt.h"

#include <QByteArray>
#include <QStringList>

#include <cstdlib>
#include <cstring>

namespace kespMpv {

Handle Handle::fromRawHandle(mpv_handle* handle)
{
    Handle h;
    // The deleter belongs to this one ownership group. Wrapping the same raw pointer a second time
    // would start another group and destroy the client twice, so share it by copying the Handle.
    if (handle)
        h.m_handle = std::shared_ptr<mpv_handle>(handle, [](mpv_handle* p) { mpv_terminate_destroy(p); });
    return h;
}

QVariant nodeToVariant(const mpv_node* node)
{
    if (!node)
        return QVariant();
    switch (node->format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node->u.string);
    case MPV_FORMAT_FLAG:
        return bool(node->u.flag);
    case MPV_FORMAT_INT64:
        // The cast picks one QVariant constructor on platforms where int64_t is long, for which
        // the call would be ambiguous.
        return QVariant(qlonglong(node->u.int64));
    case MPV_FORMAT_DOUBLE:
        return node->u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        const mpv_node_list* l = node->u.list;
        for (int i = 0; l && i < l->num; ++i)
            list.append(nodeToVariant(&l->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        const mpv_node_list* l = node->u.list;
        // QVariantMap sorts by key, so the node's own order is lost, and of duplicate keys the
        // last value stays.
        for (int i = 0; l && i < l->num; ++i)
            map.insert(QString::fromUtf8(l->keys[i]), nodeToVariant(&l->values[i]));
        return map;
    }
    case MPV_FORMAT_BYTE_ARRAY: {
        const mpv_byte_array* b = node->u.ba;
        return b ? QByteArray(static_cast<const char*>(b->data), int(b->size)) : QByteArray();
    }
    default:
        return QVariant();
    }
}

namespace {

char* copyText(const QString& text)
{
    // QByteArray keeps a zero byte after its data, so copying size + 1 bytes brings the terminator
    // along; empty text becomes a single zero byte.
    const QByteArray utf8 = text.toUtf8();
    char* s = static_cast<char*>(std::malloc(size_t(utf8.size()) + 1));
    std::memcpy(s, utf8.constData(), size_t(utf8.size()) + 1);
    return s;
}

void fill(mpv_node* dst, const QVariant& v);

// The zeroed memory makes each value start as MPV_FORMAT_NONE and each key as null. A count of 0
// still allocates one element, so the pointers do not depend on what calloc returns for size 0.
mpv_node_list* makeList(int count, bool withKeys)
{
    auto* list = static_cast<mpv_node_list*>(std::calloc(1, sizeof(mpv_node_list)));
    list->num = count;
    list->values = static_cast<mpv_node*>(std::calloc(size_t(count > 0 ? count : 1), sizeof(mpv_node)));
    list->keys = withKeys ? static_cast<char**>(std::calloc(size_t(count > 0 ? count : 1), sizeof(char*))) : nullptr;
    return list;
}

void fill(mpv_node* dst, const QVariant& v)
{
    // Set first, so an invalid value, or one with no text form, leaves a valid node without a
    // value.
    dst->format = MPV_FORMAT_NONE;
    if (!v.isValid())
        return;
    const int type = v.userType();
    switch (type) {
    case QMetaType::Bool:
        dst->format = MPV_FORMAT_FLAG;
        dst->u.flag = v.toBool() ? 1 : 0;
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        dst->format = MPV_FORMAT_INT64;
        dst->u.int64 = v.toLongLong();
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        dst->format = MPV_FORMAT_DOUBLE;
        dst->u.double_ = v.toDouble();
        return;
    case QMetaType::QByteArray: {
        // Bytes as they are (a file name in the file system's encoding).
        const QByteArray bytes = v.toByteArray();
        char* text = static_cast<char*>(std::malloc(size_t(bytes.size()) + 1));
        std::memcpy(text, bytes.constData(), size_t(bytes.size()) + 1);
        dst->format = MPV_FORMAT_STRING;
        dst->u.string = text;
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = v.toList();
        mpv_node_list* l = makeList(list.size(), false);
        for (int i = 0; i < list.size(); ++i)
            fill(&l->values[i], list.at(i));
        dst->format = MPV_FORMAT_NODE_ARRAY;
        dst->u.list = l;
        return;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = v.toMap();
        mpv_node_list* l = makeList(map.size(), true);
        int i = 0;
        // The index moves with the iterator, so keys[i] and values[i] stay a pair: {"b": 1, "a":
        // 2} is written as a, 2 and then b, 1, in the map's sorted order.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it, ++i) {
            l->keys[i] = copyText(it.key());
            fill(&l->values[i], it.value());
        }
        dst->format = MPV_FORMAT_NODE_MAP;
        dst->u.list = l;
        return;
    }
    default:
        if (v.canConvert<QString>()) {
            dst->format = MPV_FORMAT_STRING;
            dst->u.string = copyText(v.toString());
        }
        return;
    }
}

// Frees only what fill allocates, children before the arrays that hold them. It must not be given
// a node that libmpv filled, whose memory is libmpv's to free.
void release(mpv_node* node)
{
    switch (node->format) {
    case MPV_FORMAT_STRING:
        std::free(node->u.string);
        break;
    case MPV_FORMAT_NODE_ARRAY:
    case MPV_FORMAT_NODE_MAP: {
        mpv_node_list* l = node->u.list;
        for (int i = 0; i < l->num; ++i) {
            release(&l->values[i]);
            if (l->keys)
                std::free(l->keys[i]);
        }
        std::free(l->values);
        std::free(l->keys);
        std::free(l);
        break;
    }
    default:
        break;
    }
    node->format = MPV_FORMAT_NONE;
}

} // namespace

NodeBuilder::NodeBuilder(const QVariant& value)
{
    std::memset(&m_node, 0, sizeof(m_node));
    fill(&m_node, value);
}

// Pointers taken from node() end here, so the builder must outlive the call that reads them.
NodeBuilder::~NodeBuilder()
{
    release(&m_node);
}

} // namespace kespMpv
