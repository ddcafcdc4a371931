#include "SanitizerReports.h"

#include <QDir>
#include <QFile>

namespace {

// The sanitizers' option variables (the address build's leak and undefined-behaviour checks read the first).
const char* const kOptionVariables[] = {"ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"};

// A report is read up to this many bytes: enough for every stack of a leak report, bounded all the same.
constexpr qint64 kReportLimit = 256 * 1024;

QByteArray withLogPath(const QByteArray& options, const QString& folder)
{
    // The sanitizer writes to "<log_path>.<process id>"; a later setting of a flag wins over an earlier one.
    const QByteArray path = '"' + QFile::encodeName(folder + QStringLiteral("/report")) + '"';
    return (options.isEmpty() ? QByteArray() : options + ' ') + "log_path=" + path;
}

} // namespace

SanitizerReports::SanitizerReports()
{
    for (const char* name : kOptionVariables) {
        Saved saved{name, qEnvironmentVariableIsSet(name), qgetenv(name)};
        qputenv(name, withLogPath(saved.value, m_folder.path()));
        m_saved << saved;
    }
}

SanitizerReports::~SanitizerReports()
{
    for (const Saved& saved : qAsConst(m_saved)) {
        if (saved.wasSet)
            qputenv(saved.name.constData(), saved.value);
        else
            qunsetenv(saved.name.constData());
    }
}

QProcessEnvironment SanitizerReports::environment(QProcessEnvironment base) const
{
    for (const Saved& saved : m_saved) {
        const QString name = QString::fromLatin1(saved.name);
        base.insert(name, QString::fromLocal8Bit(withLogPath(base.value(name).toLocal8Bit(), m_folder.path())));
    }
    return base;
}

QStringList SanitizerReports::take()
{
    QStringList reports;
    const QDir folder(m_folder.path());
    for (const QString& name : folder.entryList({QStringLiteral("report.*")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.read(kReportLimit) : QByteArray();
        file.close();
        file.remove();
        const QString pid = name.mid(name.indexOf(QLatin1Char('.')) + 1);
        reports << QStringLiteral("sanitizer report of program %1:\n%2").arg(pid, QString::fromLocal8Bit(text));
    }
    return reports;
}

QProcessEnvironment withoutLeakCheckAtEnd(QProcessEnvironment env)
{
    // Only where a sanitizer build reads the options: a later flag wins over an earlier one.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(" detect_leaks=0"));
    return env;
}
