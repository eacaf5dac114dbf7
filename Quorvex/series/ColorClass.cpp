// The generic colours and the three built-in schemes that start from them.
#include "Quorvex/series/ColorClass.h"

namespace {

using colorscheme::rgb;

// A built-in scheme is made in two layers: SetDefaultColors fills every role with the generic
// colours, then builtInScheme lays a scheme's own colours over the middle roles. The order
// matters, because the first step overwrites the whole range. The names, the own-colour rows and
// kBuiltInCount share one index, so a new scheme needs an entry in each.
const std::u16string kSchemeNames[colorscheme::kBuiltInCount] = {u"传统式配色方案", u"配色方案1", u"配色方案2",
                                                                 u"配色方案3"};

// The position in this list is the role number, so inserting or moving a colour shifts every role
// after it. Position 16, the grid, is rgb(168, 0, 0).
constexpr COLORREF kGenericColors[COLOR_ROLE_COUNT] = {
    rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255),
    rgb(255, 255, 255), rgb(255, 255, 255), rgb(128, 128, 192), rgb(255, 255, 255), rgb(206, 212, 215),
    rgb(0, 0, 0),       rgb(0, 0, 0),       rgb(153, 153, 204), rgb(0, 0, 0),       rgb(255, 255, 0),
    rgb(0, 0, 0),       rgb(168, 0, 0),     rgb(255, 0, 0),     rgb(0, 255, 0),     rgb(0, 255, 255),
    rgb(255, 255, 255), rgb(247, 243, 233), rgb(0, 127, 127),   rgb(128, 128, 128), rgb(255, 255, 0),
    rgb(0, 255, 255),   rgb(255, 255, 255), rgb(255, 255, 0),   rgb(255, 84, 255),  rgb(0, 0, 255),
    rgb(0, 255, 0),     rgb(247, 243, 233), rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255),
    rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255),
};

// Schemes 1 to 3 replace roles 7 to 31 of the generic colours.
constexpr int kFirstOwnRole = 7;
// 7 + 25 = 32, so role 31, the last of the six curve colours, is the last one replaced.
constexpr int kOwnRoles = 25;
// Row r belongs to scheme r + 1, and column k to role 7 + k. The grid, role 16, is therefore
// column 9, which in the first row is rgb(0, 128, 192).
constexpr COLORREF kOwnColors[colorscheme::kBuiltInCount - 1][kOwnRoles] = {
    {
        rgb(248, 250, 241), rgb(0, 0, 0),       rgb(248, 250, 241), rgb(0, 0, 0),       rgb(248, 250, 241),
        rgb(0, 128, 192),   rgb(248, 250, 241), rgb(0, 0, 0),       rgb(248, 250, 241), rgb(0, 128, 192),
        rgb(170, 0, 98),    rgb(78, 133, 90),   rgb(78, 133, 90),   rgb(0, 0, 0),       rgb(247, 223, 156),
        rgb(198, 190, 181), rgb(198, 195, 198), rgb(15, 48, 136),   rgb(0, 0, 0),       rgb(188, 1, 188),
        rgb(66, 152, 176),  rgb(0, 128, 0),     rgb(0, 255, 0),     rgb(128, 0, 0),     rgb(0, 0, 128),
    },
    {
        rgb(250, 250, 250), rgb(0, 0, 0),       rgb(250, 250, 250), rgb(0, 0, 0),       rgb(250, 250, 250),
        rgb(0, 128, 192),   rgb(250, 250, 250), rgb(0, 0, 0),       rgb(250, 250, 250), rgb(0, 128, 192),
        rgb(234, 2, 106),   rgb(72, 138, 94),   rgb(72, 138, 94),   rgb(0, 0, 0),       rgb(247, 223, 156),
        rgb(198, 190, 181), rgb(198, 195, 198), rgb(0, 0, 0),       rgb(0, 0, 0),       rgb(255, 128, 0),
        rgb(62, 152, 159),  rgb(0, 128, 0),     rgb(0, 255, 0),     rgb(128, 0, 0),     rgb(0, 0, 128),
    },
    {
        rgb(0, 83, 123),    rgb(71, 193, 252),  rgb(0, 83, 123),   rgb(71, 193, 252), rgb(0, 83, 123),
        rgb(160, 193, 199), rgb(0, 83, 123),    rgb(71, 193, 252), rgb(0, 83, 123),   rgb(160, 193, 199),
        rgb(255, 157, 191), rgb(0, 255, 255),   rgb(0, 255, 255),  rgb(71, 193, 252), rgb(247, 223, 156),
        rgb(198, 190, 181), rgb(198, 195, 198), rgb(255, 255, 0),  rgb(71, 193, 252), rgb(255, 215, 74),
        rgb(255, 255, 255), rgb(0, 128, 0),     rgb(0, 255, 0),    rgb(0, 0, 160),    rgb(0, 0, 128),
    },
};

} // namespace

void CColorClass::SetDefaultColors() {
    // Sizing comes first so that every role has a slot to write to; a scheme that held more than
    // 38 roles loses the extra ones.
    colors.SetSize(COLOR_ROLE_COUNT, -1);
    for (int role = 0; role < COLOR_ROLE_COUNT; ++role)
        colors[role] = kGenericColors[role];
}

namespace colorscheme {

// The index must lie in 0 to 3, as it goes straight into the tables without a check. The scheme is
// returned by value, so the caller can change it without touching the built-in colours.
CColorClass builtInScheme(int index) {
    CColorClass scheme(kSchemeNames[index]);
    scheme.SetDefaultColors();
    // Index 0 has no row of its own and stays generic. The others keep the generic colours for
    // roles 0 to 6 and 32 to 37.
    if (index > 0)
        for (int k = 0; k < kOwnRoles; ++k)
            scheme.colors[kFirstOwnRole + k] = kOwnColors[index - 1][k];
    return scheme;
}

} // namespace colorscheme
