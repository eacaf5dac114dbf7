/*
 * Turns the entries of a QSettings store into INI text that QSettings can read back, and saves
 * that text by replacing the whole file. A caller takes a snapshot of the keys and values, changes
 * entries in it and hands it to the save, which builds the text, replaces the file and then syncs
 * the QSettings object with it. The text is built by grouping entries by section and escaping keys
 * and values by different rules. Since the file is written anew, the entries must hold every key
 * that is to be kept.
 */
#include "Quorvex/shell/desktop/SettingsIniText.h"

#include <QSettings>
#include <QStringList>
#include <filesystem>
#include <map>

#include "platform/core/DebugTrace.h"
#include "platform/core/ReplaceFile.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";
// Keys without a section live in "General"; a section really named so is written "%General".
const QString kGeneral = QStringLiteral("General");

bool isPlainKeyChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' ||
           c == u'.';
}

// A key part: '/' becomes '\', other characters beyond the plain ones "%XX" or "%UXXXX".
void appendKey(std::string &out, const QString &key) {
    // A space becomes "%20" and U+00E9 "%E9", while U+20AC needs the long form "%U20AC". The
    // two-digit form is kept to values up to 0xFF, so both digit lookups stay within the table.
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/') {
            out += '\\';
        } else if (isPlainKeyChar(c)) {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHexDigits[(c >> shift) & 15];
        }
    }
}

bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

struct NamedEscape {
    char16_t c;
    const char *text;
};
constexpr NamedEscape kNamedEscapes[] = {{u'\a', "\\a"}, {u'\b', "\\b"}, {u'\f', "\\f"}, {u'\n', "\\n"}, {u'\r', "\\r"},
                                         {u'\t', "\\t"}, {u'\v', "\\v"}, {u'"', "\\\""}, {u'\\', "\\\\"}};

const char *namedEscape(char16_t c) {
    for (const NamedEscape &e : kNamedEscapes)
        if (e.c == c)
            return e.text;
    return nullptr;
}

void appendHexEscape(std::string &out, char16_t c) {
    out += "\\x";
    out += QByteArray::number(c, 16).toStdString();
}

// One text: a leading '@' doubled, escapes for control characters, quotes, backslashes, and the
// whole value in quotes when it holds a separator or starts or ends with a space.
void appendText(std::string &out, const QString &value) {
    // A leading '@' marks special values such as "@Invalid()", so the plain text "@home" is
    // written as "@@home".
    const QString text = value.startsWith(u'@') ? u'@' + value : value;
    const size_t start = out.size();
    bool quote = false;
    bool hexBefore = false; // a hex digit after "\x.." must be escaped too
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        quote = quote || c == u';' || c == u',' || c == u'=';
        // Hex escapes have no fixed length: U+0001 followed by 'b' would read back as the single
        // character "\x1b", so it is written "\x1\x62". The flag stays set, as the new escape also
        // ends in hex digits.
        if (hexBefore && isHexDigit(c)) {
            appendHexEscape(out, c);
            continue;
        }
        hexBefore = false;
        if (c == 0) {
            out += "\\0";
            // Digits after "\0" would be read as part of that escape, so they need the same care.
            hexBefore = true;
        } else if (const char *escape = namedEscape(c)) {
            out += escape;
        } else if (c <= 0x1F) {
            appendHexEscape(out, c);
            hexBefore = true;
        } else {
            out += QString(qc).toUtf8().toStdString();
        }
    }
    // `out` already holds the key and any earlier list items, so the opening quote goes in at
    // `start`. The size check comes first because with empty text there is no character at
    // `start`.
    if (quote || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(start, 1, '"');
        out += '"';
    }
}

void appendValue(std::string &out, const QVariant &value) {
    if (value.typeId() != QMetaType::QStringList) {
        appendText(out, value.toString());
        return;
    }
    const QStringList list = value.toStringList();
    if (list.isEmpty()) {
        // Reads back as an invalid value, which converts to an empty list again; writing nothing
        // would give an empty text instead.
        out += "@Invalid()";
        return;
    }
    // An item that holds a comma is quoted by appendText, so the separators stay clear: the items
    // "a,b" and "c" become "a,b" in quotes, then a comma and c.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendText(out, list[i]);
    }
}

} // namespace

SettingsEntries SettingsSnapshot(QSettings &settings) {
    SettingsEntries entries;
    for (const QString &key : settings.allKeys())
        entries.insert(key, settings.value(key));
    return entries;
}

std::string SettingsIniText(const SettingsEntries &entries) {
    // section -> lines, "General" first as QSettings writes it.
    std::map<QString, std::string> sections;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Only the first '/' divides section from key: "PROFILE/PROFILE3/UserName" goes to section
        // PROFILE as the key "PROFILE3\UserName".
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? kGeneral : it.key().left(slash);
        // The empty name sorts before all others in the map, and it keeps keys without a section
        // apart from a section really called "General".
        std::string &lines = sections[slash < 0 ? QString() : section];
        appendKey(lines, slash < 0 ? it.key() : it.key().mid(slash + 1));
        lines += '=';
        appendValue(lines, it.value());
        lines += '\n';
    }
    std::string text;
    for (const auto &[section, lines] : sections) {
        if (!text.empty())
            text += '\n';
        text += '[';
        if (section.isEmpty())
            text += "General";
        else if (section.compare(kGeneral, Qt::CaseInsensitive) == 0)
            text += "%" + section.toStdString();
        else
            appendKey(text, section);
        text += "]\n" + lines;
    }
    return text;
}

bool SaveSettingsEntries(QSettings &settings, const SettingsEntries &entries, int *error) {
    const QString file = settings.fileName();
    const std::filesystem::path path = file.toStdString();
    std::error_code ec;
    // An error here is not reported by itself; the result of the save is that of the replacement
    // below.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!platform::replaceFile(path, SettingsIniText(entries), error)) {
        platform::DebugTrace("settings: %s not saved", qPrintable(file));
        return false;
    }
    // Makes the object take up the new file. It must hold no unsaved changes of its own, because
    // sync would write those to the file; the callers change only the snapshot.
    settings.sync();
    return true;
}
