#pragma once

// Reading and writing the JSON document of one macro file, for the objects that each keep a part of it (the
// play settings and the event list).

#include <QJsonObject>
#include <QString>

enum class MacroReadResult { Missing, Unreadable, Empty, Unparsable, Ok };

// Reads a macro document into object. A file that exists but cannot be read or parsed as an object must
// never be overwritten, since that would destroy whatever it holds; errorText (when given) receives the
// parser's text for Unparsable.
MacroReadResult readMacroDocument(const QString& path, QJsonObject* object, QString* errorText = nullptr);
// Writes the document indented; the old file is replaced only once the whole new document is on disk. On
// failure *reason (when given) holds the system's reason.
bool writeMacroDocument(const QString& path, const QJsonObject& object, QString* reason = nullptr);

// A macro file as read, for a read made off the window's thread and handed back: the result, the document when
// it is Ok, the parser's text when it is Unparsable.
struct MacroFileRead {
    MacroReadResult result = MacroReadResult::Missing;
    QJsonObject document;
    QString error;
};
MacroFileRead readMacroFile(const QString& path);

// A macro file written off the window's thread: the keys given replace those of the document read from the file,
// and the rest of it stays; a file that is missing or empty is written with the keys alone. A file that cannot be
// read or parsed is left as it is (the result says why: the read, or the write's reason).
struct MacroFileWrite {
    MacroReadResult read = MacroReadResult::Missing;
    QString error;       // the parser's text when the read was Unparsable
    bool written = false;
    QString reason;      // why the write failed
};
MacroFileWrite updateMacroFile(const QString& path, const QJsonObject& keys);
