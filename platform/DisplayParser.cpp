#include "DisplayParser.h"

namespace {

// Builds a chain by appending to its tail; a node that gets a role is always
// followed by a fresh empty tail, so a chain ends in a text or empty node.
class ChainBuilder
{
public:
    ChainBuilder() : m_root(new DisplayNode), m_tail(m_root) {}

    void addText(QChar c) { m_pending += c; }

    // Stores the pending text, if any, in the tail.
    void flushText()
    {
        if (m_pending.isEmpty())
            return;
        m_tail->kind = DisplayNode::TextNode;
        m_tail->text = m_pending;
        m_pending.clear();
        advance();
    }

    // The tail after flushText, ready to be given a role.
    DisplayNode* roleNode()
    {
        flushText();
        return m_tail;
    }

    void advance()
    {
        m_tail->next = new DisplayNode;
        m_tail = m_tail->next;
    }

    // Stores the pending text and hands the chain over.
    DisplayNode* finish()
    {
        if (!m_pending.isEmpty()) {
            m_tail->kind = DisplayNode::TextNode;
            m_tail->text = m_pending;
        }
        return m_root;
    }

private:
    DisplayNode* m_root;
    DisplayNode* m_tail;
    QString m_pending;
};

// A group's text: "$" the file name, "#" the key's value, "$$" and "##" the
// characters themselves; everything else literal.
DisplayNode* chainFromGroup(const QString& group, const QString& key)
{
    ChainBuilder chain;
    const int end = group.size();
    for (int i = 0; i < end; ++i) {
        const QChar c = group.at(i);
        if (c != QLatin1Char('$') && c != QLatin1Char('#')) {
            chain.addText(c);
            continue;
        }
        if (i + 1 < end && group.at(i + 1) == c) {
            chain.addText(c);
            ++i;
            continue;
        }
        DisplayNode* node = chain.roleNode();
        if (c == QLatin1Char('$')) {
            node->kind = DisplayNode::FileNameNode;
        } else {
            node->kind = DisplayNode::ValueNode;
            node->text = key;
        }
        chain.advance();
    }
    return chain.finish();
}

} // namespace

DisplayNode::~DisplayNode()
{
    empty();
    // The rest of the chain goes one node at a time: a long format must not
    // turn into deep recursion.
    DisplayNode* node = next;
    next = nullptr;
    while (node) {
        DisplayNode* after = node->next;
        node->next = nullptr;
        delete node;
        node = after;
    }
}

void DisplayNode::empty()
{
    delete present;
    delete absentPrimary;
    delete absentOther;
    present = absentPrimary = absentOther = nullptr;
}

QString DisplayNode::output(const QVariantMap& metadata, const QString& fileName, Helpers::FileType fileType) const
{
    QString result;
    for (const DisplayNode* node = this; node; node = node->next) {
        switch (node->kind) {
        case TextNode:
            result += node->text;
            break;
        case FileNameNode:
            result += fileName;
            break;
        case ValueNode:
            if (metadata.contains(node->text))
                result += metadata.value(node->text).toString();
            break;
        case ConditionNode: {
            const DisplayNode* chosen = metadata.contains(node->text)        ? node->present
                                        : fileType == Helpers::PrimaryFileType ? node->absentPrimary
                                                                               : node->absentOther;
            if (chosen)
                result += chosen->output(metadata, fileName, fileType);
            break;
        }
        default:
            break;
        }
    }
    return result;
}

DisplayParser::~DisplayParser()
{
    delete root;
}

void DisplayParser::takeFormatString(const QString& format)
{
    delete root;
    root = nullptr;
    ChainBuilder chain;
    const int end = format.size();
    int pos = 0;
    while (pos < end) {
        const QChar c = format.at(pos);
        if (c != QLatin1Char('%')) {
            chain.addText(c);
            ++pos;
            continue;
        }
        if (pos + 1 < end && format.at(pos + 1) == QLatin1Char('%')) {
            chain.addText(c);
            pos += 2;
            continue;
        }
        DisplayNode* node = chain.roleNode();
        // The key runs to the next "{" anywhere after the "%".
        const int brace = format.indexOf(QLatin1Char('{'), pos + 1);
        const QString key = brace < 0 ? QString() : format.mid(pos + 1, brace - pos - 1);
        if (key.isEmpty()) {
            ++pos;
            continue;
        }
        pos = brace;
        const QString first = Helpers::grabBrackets(format, pos, end);
        const QString second = Helpers::grabBrackets(format, pos, end);
        const QString third = Helpers::grabBrackets(format, pos, end);
        node->kind = DisplayNode::ConditionNode;
        node->text = key;
        node->present = chainFromGroup(first, key);
        node->absentPrimary = chainFromGroup(second, key);
        node->absentOther = chainFromGroup(third, key);
        chain.advance();
    }
    root = chain.finish();
}

QString DisplayParser::parseMetadata(QVariantMap metadata, const QString& fileName, Helpers::FileType fileType) const
{
    if (metadata.isEmpty() || !root)
        return fileName;
    if (!metadata.contains(QStringLiteral("title")))
        metadata.insert(QStringLiteral("title"), fileName);
    return root->output(metadata, fileName, fileType);
}
