// The built language modules, loaded by full path from the test program's folder (the build
// puts both in one folder).
#pragma once

#include <memory>
#include <string>

#include "platform/core/Paths.h"
#include "platform/ui/ResourceModule.h"

namespace uitest {

inline std::unique_ptr<platform::ui::ResourceModule> loadLanguage(unsigned language) {
    return platform::ui::ResourceModule::load(
        platform::programFile("libQuorvexRes" + std::to_string(language) + ".so"));
}

inline const unsigned kLanguages[] = {2052, 1033, 1028};

} // namespace uitest
