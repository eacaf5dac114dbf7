// The text of a settings store in the INI form QSettings reads: "[section]" from a key's first
// part, the rest of the key with '\' for '/', and values escaped and quoted the way QSettings
// writes them. The login profiles are saved with it through platform::replaceFile, so a save
// never depends on QSettings writing the file.
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <string>

class QSettings;

using SettingsEntries = QMap<QString, QVariant>;

// Every key of the store with its value (pending changes included).
SettingsEntries SettingsSnapshot(QSettings &settings);

// The file content for these keys and values (texts and lists of texts).
std::string SettingsIniText(const SettingsEntries &entries);

// Writes the entries as the store's whole file, through a temporary file and a rename, and has
// the store read the file again. False (traced, the old file untouched) when the save failed.
bool SaveSettingsEntries(QSettings &settings, const SettingsEntries &entries, int *error = nullptr);
