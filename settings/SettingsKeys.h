#pragma once

#include "settings/SettingsStore.h"

#include <QString>

// Every section, key and default of the settings store, in one place. Readers
// pass exactly these defaults; the settings dialog's "defaults" button uses them too.
namespace qb::keys {

struct Key
{
    const char16_t* section;
    const char16_t* name;
    const char16_t* def; // nullptr: computed at run time (see read())
};

// Section "Options": flags are "1" / "0".
inline constexpr Key SavePosition{u"Options", u"SavePosition", u"0"};
inline constexpr Key SavePath{u"Options", u"SavePath", u"1"};
inline constexpr Key Centered{u"Options", u"Centered", u"1"};
inline constexpr Key LoadLastFile{u"Options", u"LoadLastFile", u"0"};
// The flag that switches the recent-files list on; unrelated to the section "FileList".
inline constexpr Key FileList{u"Options", u"FileList", u"1"};
inline constexpr Key Interval{u"Options", u"Interval", u"10"}; // autosave period, minutes
inline constexpr Key AlwaysSave{u"Options", u"AlwaysSave", u"0"};
inline constexpr Key TimeSave{u"Options", u"TimeSave", u"1"};
// Last folder of the file browser; defaults to the documents folder (home without one).
inline constexpr Key Path{u"Options", u"Path", nullptr};

// Section "Options\Position": main window's left and top edge at the last close.
inline constexpr Key PositionX{u"Options\\Position", u"X", u"0"};
inline constexpr Key PositionY{u"Options\\Position", u"Y", u"0"};

// Section "FileList": "File1" (most recent) .. "File5"; the empty text is a free slot.
inline constexpr int FileListSize = 5;
Key fileListEntry(int i); // i in 1..FileListSize

// Typed readers: each turns the stored text (or the key's default) into the
// value its users need, by the one rule for that kind of key.

// Flag test of a flag key (on only for a number equal to 1); it is also the
// state a check box of the settings dialog shows.
bool flag(const SettingsStore& s, const Key& k);
// Lenient number ("Interval": the leading number, 0 when there is none).
double number(const SettingsStore& s, const Key& k);
// A window edge ("X", "Y"): a 32-bit float (0 when it is not one) in whole
// pixels, cut to a range the window system accepts.
int windowEdge(const SettingsStore& s, const Key& k);

// Where the file browser and the count tool start, by "SavePath".
enum class StartFolder
{
    Remembered,  // 1: the folder stored under "Path"
    DriveFolder, // not a number: the current folder of the drive shown
    Unchanged,   // any other number: where the lists already are
};
StartFolder startFolder(const SettingsStore& s);

// The key's default as text; for Path the documents or home folder in native form.
QString defaultOf(const Key& k);
// GetSetting(qb::appTitle(), section, name, default).
QString read(const SettingsStore& s, const Key& k);
// SaveSetting(qb::appTitle(), section, name, value).
void write(SettingsStore& s, const Key& k, const QString& value);

} // namespace qb::keys
