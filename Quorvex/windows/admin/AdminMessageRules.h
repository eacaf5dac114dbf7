// Rules of the administrator message dialog that need no widgets: the addressee it is opened
// for, the character counter and the short-message limits, the edits of its predefined list, the
// sender line, and the name a message file is saved under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Strings of the language resource module.
enum AdminMessageString : uint32_t {
    IDS_SHORT_MESSAGE_NOT_SENT = 605,
    IDS_SHORT_MESSAGE_TOO_LONG = 606,
    IDS_MESSAGE_EMPTY = 845,
    IDS_MESSAGE_NOT_SENT = 846,
    IDS_MESSAGE_SENT = 847,
    IDS_MESSAGE_CUT = 848, // %d takes the longest message
};

// Widths of the addressee's texts, terminator included. The user id is as wide as user ids are
// everywhere else, so a long id is never cut into another user's.
inline constexpr size_t kAddresseeIdUnits = 50;
inline constexpr size_t kAddresseeGroupUnits = 50;
inline constexpr size_t kAddresseeMobileUnits = 24;

// Whom the dialog is opened for: a client, the group the "all users" box addresses, and the
// client's mobile number.
struct AdminAddressee {
    std::u16string userId;
    std::u16string group;
    std::u16string mobile;
};
// Each text cut to its width less the terminator.
AdminAddressee MakeAdminAddressee(std::u16string_view userId, std::u16string_view group, std::u16string_view mobile);

// A short message holds 70 characters once one of them is wide (code 256 or more), else 160.
inline constexpr size_t kShortMessageWideChars = 70;
inline constexpr size_t kShortMessagePlainChars = 160;

// The characters of a text whose code is 256 or more.
int WideCharCount(std::u16string_view text);
// The counter's text: "0" for an empty text, else the length over the limit that applies.
std::u16string MessageCounterText(size_t length, int wideCount);
// Whether a text of this length fits a short message, given its wide-character count.
bool ShortMessageFits(size_t length, int wideCount);
// A text of nothing but blanks and line breaks says nothing: it is not sent.
bool IsBlankMessage(std::u16string_view text);

// The predefined messages: a new one goes in front (a copy of an existing one too); a delete
// takes a valid index only.
void AddPredefinedMessage(std::vector<std::u16string> &messages, std::u16string_view text);
bool DeletePredefinedMessage(std::vector<std::u16string> &messages, int index);

// The sender button: "<own id>:" before the text.
std::u16string SenderPrefixedText(std::u16string_view ownUserId, std::u16string_view text);

// A file name chosen without an extension gets ".qx".
std::filesystem::path WithMessageFileExtension(const std::filesystem::path &chosen);
