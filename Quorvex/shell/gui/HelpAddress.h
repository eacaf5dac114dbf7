// Builds the addresses of help pages: from the server's help base when it is an http(s)
// address, else from the program's own help folder. A page name is a plain file name; nothing
// else is ever opened.
#pragma once

#include <QUrl>
#include <filesystem>
#include <string_view>

namespace shell {

// An invalid QUrl when the page name is not a plain file name.
QUrl helpPageAddress(std::u16string_view helpBase, std::u16string_view page, const std::filesystem::path &helpFolder);
// True for http and https addresses with a host.
bool isWebAddress(const QUrl &url);

} // namespace shell
