#pragma once

// What another process costs, read from /proc: its CPU time (and each
// thread's), its resident memory and what that memory maps.

#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

#include <algorithm>
#include <cctype>
#include <utility>

#include <unistd.h>

namespace lv::bench {

// utime + stime of /proc/<pid>[/task/<tid>]/stat, in ms.
inline double cpuMsOf(const QString &statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The name in brackets may hold blanks: fields count from after it.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    static const double msPerTick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) * msPerTick;
}

// The whole process's CPU time so far, all its threads, in ms.
inline double cpuMs(qint64 pid)
{
    return cpuMsOf(QStringLiteral("/proc/%1/stat").arg(pid));
}

// CPU time so far of each thread, summed over threads of one name, in ms.
inline QMap<QString, double> cpuMsByThread(qint64 pid)
{
    QMap<QString, double> byName;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.readAll().trimmed());
        byName[name] += cpuMsOf(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat"));
    }
    return byName;
}

// A field of /proc/<pid>/status in KiB (VmRSS, VmHWM); 0 when unreadable.
inline qint64 statusKiB(qint64 pid, const QByteArray &field = "VmRSS")
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

inline qint64 residentKiB(qint64 pid)
{
    return statusKiB(pid, "VmRSS");
}

// The sum of fields of /proc/<pid>/smaps_rollup ("Pss", "Private_Dirty"), in MiB.
inline double rollupMiB(qint64 pid, const QList<QByteArray> &fields)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    double kib = 0;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && fields.contains(line.left(colon)))
            kib += line.mid(colon + 1).trimmed().split(' ').value(0).toDouble();
    }
    return kib / 1024.0;
}

// Resident memory of a process by what it maps, largest first, in MiB: the
// heap, anonymous maps (the software renderer's textures and buffers among
// them), shared memory, and each library or file by name.
inline QList<std::pair<QString, double>> residentByMapping(qint64 pid)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, double> kib;
    QString current;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (std::isxdigit(uchar(line.at(0))) && line.contains('-') && !line.startsWith("Rss")) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            current = fields.size() >= 6 ? QString::fromUtf8(fields.mid(5).join(' ')) : QStringLiteral("[anonymous]");
            current = current.section(QLatin1Char('/'), -1);
            if (current.startsWith(QLatin1String("memfd:")) || current.startsWith(QLatin1String("SYSV")))
                current = QStringLiteral("[shared memory]");
        } else if (line.startsWith("Rss:")) {
            kib[current] += line.mid(4).trimmed().split(' ').value(0).toDouble();
        }
    }
    QList<std::pair<QString, double>> sorted;
    for (auto it = kib.cbegin(); it != kib.cend(); ++it)
        sorted.append({it.key(), it.value() / 1024.0});
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return sorted;
}

// The same memory in a few kinds a reader can act on, in MiB.
inline QList<std::pair<QString, double>> residentByKind(qint64 pid)
{
    const auto kindOf = [](const QString &name) -> QString {
        if (name == QLatin1String("[heap]"))
            return QStringLiteral("heap (malloc: QML objects, decoded images, caches)");
        if (name == QLatin1String("[anonymous]"))
            return QStringLiteral("anonymous maps (large allocations, the software renderer's textures and buffers)");
        if (name == QLatin1String("[shared memory]"))
            return QStringLiteral("shared memory (window surfaces)");
        if (name.startsWith(QLatin1String("[")))
            return QStringLiteral("stacks and other kernel maps");
        if (name.startsWith(QLatin1String("libLLVM")) || name.contains(QLatin1String("_dri.so"))
            || name.startsWith(QLatin1String("libgallium")) || name.startsWith(QLatin1String("libGL"))
            || name.startsWith(QLatin1String("libEGL")) || name.startsWith(QLatin1String("libglapi")))
            return QStringLiteral("software renderer (Mesa, LLVM)");
        if (name.startsWith(QLatin1String("libmpv")) || name.startsWith(QLatin1String("libav"))
            || name.startsWith(QLatin1String("libsw")) || name.startsWith(QLatin1String("libpostproc"))
            || name.startsWith(QLatin1String("libx26")) || name.startsWith(QLatin1String("libplacebo"))
            || name.startsWith(QLatin1String("libass")) || name.startsWith(QLatin1String("libvpx"))
            || name.startsWith(QLatin1String("libdav1d")) || name.startsWith(QLatin1String("libaom"))
            || name.startsWith(QLatin1String("libcodec2")) || name.startsWith(QLatin1String("libbluray"))
            || name.startsWith(QLatin1String("libzimg")) || name.startsWith(QLatin1String("librubberband")))
            return QStringLiteral("libmpv and its codecs");
        if (name.startsWith(QLatin1String("libQt6")))
            return QStringLiteral("Qt libraries");
        if (name.endsWith(QLatin1String(".ttf")) || name.endsWith(QLatin1String(".otf"))
            || name.endsWith(QLatin1String(".ttc")))
            return QStringLiteral("font files");
        if (name.contains(QLatin1String(".so")))
            return QStringLiteral("other libraries (and the program)");
        return QStringLiteral("other files (the program, caches, locales)");
    };
    QMap<QString, double> byKind;
    for (const auto &[name, mib] : residentByMapping(pid))
        byKind[kindOf(name)] += mib;
    QList<std::pair<QString, double>> sorted(byKind.keyValueBegin(), byKind.keyValueEnd());
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return sorted;
}

// The machine's load averages, printed beside every figure: other work on
// the machine moves them.
inline QString loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QList<QByteArray> fields = load.readAll().split(' ');
    return QStringLiteral("%1 %2 %3 over 1, 5, 15 min, %4 cores")
        .arg(QString::fromLatin1(fields.value(0)), QString::fromLatin1(fields.value(1)),
             QString::fromLatin1(fields.value(2)))
        .arg(sysconf(_SC_NPROCESSORS_ONLN));
}

} // namespace lv::bench
