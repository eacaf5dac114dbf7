// Texts the login shows, by number: the progress texts of the language resource module (500 to
// 521), the version question (640) and the program's own "Get update infomation error." (106).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

enum LoginStringId : uint32_t {
    IDS_UPDATE_INFO_ERROR_TEXT = 106, // the program's own string table
    IDS_LOGIN_START_ENGINE = 500,
    IDS_LOGIN_LOAD_DECOMPRESSOR = 501,
    IDS_LOGIN_SERVER_LIST = 502,
    IDS_LOGIN_CHECK_VERSION = 503,
    IDS_LOGIN_CONNECT_MAIN = 504,
    IDS_LOGIN_PRELOGIN = 505,
    IDS_LOGIN_LOGIN = 506,
    IDS_LOGIN_SHARED_KEY = 507,
    IDS_LOGIN_RIGHTS = 508,
    IDS_LOGIN_USER_INFO = 509,
    IDS_LOGIN_CONNECT_PRICE = 510,
    IDS_LOGIN_CONNECT_TRADE = 511,
    IDS_LOGIN_ACCOUNTING = 512,
    IDS_LOGIN_PRODUCTS = 513,
    IDS_LOGIN_GROUPS = 514,
    IDS_LOGIN_CODES = 515,
    IDS_LOGIN_PARAMETERS = 516,
    IDS_LOGIN_ORDERS = 517,
    IDS_LOGIN_BANKS = 518,
    IDS_LOGIN_DONE = 519,
    IDS_LOGIN_FAILED = 520,
    IDS_LOGIN_STATEMENT = 521,
    IDS_VERSION_NOT_SUPPORTED = 640,
};

namespace session {

// A text of the language module with its "%s" places filled in order ("%%" is one "%"); places
// without an argument stay empty.
inline std::u16string formatText(std::u16string_view format, std::initializer_list<std::u16string_view> args) {
    std::u16string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            if (next != args.end())
                out += *next++;
            ++i;
        } else if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace session
