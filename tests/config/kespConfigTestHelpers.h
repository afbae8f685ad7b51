#ifndef KESPCONFIGTESTHELPERS_H
#define KESPCONFIGTESTHELPERS_H

#include <QByteArray>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

// The names that the data location is built from, as start-up sets them.
inline void kespSetApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("kespOrbel"));
}

inline QString kespConfigFixture(const QString& name)
{
    return QStringLiteral(KESP_TEST_DATA_DIR) + QStringLiteral("/config/") + name;
}

inline QByteArray kespReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline bool kespWriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// An XML file's elements in document order, one line per element with its
// depth and its attributes sorted by name: Qt writes attributes in no fixed
// order. The time of writing is left out.
inline void kespCanonicalElement(const QDomElement& e, int depth, QStringList& out)
{
    QStringList attributes;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr a = map.item(i).toAttr();
        if (a.name() != QLatin1String("timestamp"))
            attributes << a.name() + QStringLiteral("=\"") + a.value() + QStringLiteral("\"");
    }
    attributes.sort();
    out << QString(depth, QLatin1Char(' ')) + e.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        kespCanonicalElement(c, depth + 1, out);
}

inline QStringList kespCanonicalXml(const QByteArray& bytes)
{
    QDomDocument doc;
    if (!doc.setContent(bytes))
        return QStringList{QStringLiteral("not well-formed")};
    QStringList out;
    kespCanonicalElement(doc.documentElement(), 0, out);
    return out;
}

// The console log's lines in captured output. QtTest prints Qt's debug
// messages to standard output as well; those are left out.
inline QStringList kespLogLines(const QByteArray& out)
{
    QStringList lines;
    const QStringList all = QString::fromUtf8(out).split(QLatin1Char('\n'));
    for (const QString& line : all) {
        if (line.startsWith(QLatin1String("INFO: ")) || line.startsWith(QLatin1String("WARNING: "))
            || line.startsWith(QLatin1String("FATAL: ")))
            lines << line;
    }
    return lines;
}

// While it lives, no file of the process can grow beyond the given size:
// writes fail as on a full disk, even for root, who ignores permissions.
class kespFileSizeLimit
{
public:
    explicit kespFileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~kespFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    struct rlimit m_old;
    void (*m_oldHandler)(int);
};

// While it lives, the process can open no further file: the next free
// descriptor number becomes the limit. Opening the new file of a save then
// fails as it would in a folder without write permission, even for root.
class kespOpenFileLimit
{
public:
    kespOpenFileLimit()
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        const int next = ::dup(0);
        ::close(next);
        struct rlimit limited = m_old;
        limited.rlim_cur = rlim_t(next);
        setrlimit(RLIMIT_NOFILE, &limited);
    }
    ~kespOpenFileLimit() { setrlimit(RLIMIT_NOFILE, &m_old); }

private:
    struct rlimit m_old;
};

#endif // KESPCONFIGTESTHELPERS_H
