// The language modules: loaded by full path only, one per language with the same layout, the
// texts of their own language, and pictures that decode.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "tests/ui/LanguageModules.h"

using namespace platform::ui;

// The language modules are loaded one by one, and the tables they hand out are compared with
// expected values and with each other. Strings, pictures and dialog templates are reached through
// the pointer from table(), so each test keeps its module alive while it reads. The last tests put
// a module over a table of the program's own in a ResourceSet, and walk the id ranges that must
// have a text in each language.
TEST(ResourceModule, EachLanguageLoadsByFullPath) {
    for (unsigned language : uitest::kLanguages) {
        auto module = uitest::loadLanguage(language);
        ASSERT_NE(module, nullptr) << language;
        EXPECT_EQ(module->language(), language);
    }
}

TEST(ResourceModule, RelativeOrMissingPathsLoadNothing) {
    // This module is in the program folder and loads by its full path in the other tests, so only
    // the missing folder can make this call fail.
    EXPECT_EQ(ResourceModule::load("libQuorvexRes2052.so"), nullptr);
    EXPECT_EQ(ResourceModule::load(platform::programFile("libQuorvexRes9999.so")), nullptr);
}

TEST(ResourceModule, TextsAreThoseOfTheLanguage) {
    struct Row {
        unsigned language;
        uint32_t id;
        std::u16string text;
    };
    const Row rows[] = {
        {2052, 756, u"买"},
        {1033, 756, u"Buy"},
        {1028, 756, u"買"},
        {2052, 0xF110, u"请输入整数。"},
        {1033, 0xF110, u"Please enter an integer."},
    };
    for (const Row &row : rows) {
        auto module = uitest::loadLanguage(row.language);
        const char16_t *text = findString(module->table(), row.id);
        ASSERT_NE(text, nullptr) << row.language << "/" << row.id;
        // The text is a plain char16_t pointer; it is made a string so that the characters are
        // compared and not the addresses.
        EXPECT_EQ(std::u16string(text), row.text) << row.language << "/" << row.id;
    }
}

TEST(ResourceModule, LayoutsAreTheSameInEveryLanguage) {
    auto reference = uitest::loadLanguage(2052);
    const QxResourceTable *ref = reference->table();
    for (unsigned language : {1033u, 1028u}) {
        auto module = uitest::loadLanguage(language);
        const QxResourceTable *t = module->table();
        // The counts are asserted, not just expected, because the loops below use one index for
        // both tables. With unequal counts they would read past the end of the shorter one.
        ASSERT_EQ(t->stringCount, ref->stringCount);
        ASSERT_EQ(t->menuCount, ref->menuCount);
        ASSERT_EQ(t->dialogCount, ref->dialogCount);
        for (uint32_t d = 0; d < t->dialogCount; ++d) {
            ASSERT_EQ(t->dialogs[d].count, ref->dialogs[d].count);
            for (uint32_t c = 0; c < t->dialogs[d].count; ++c) {
                const QxResControl &a = t->dialogs[d].controls[c];
                const QxResControl &b = ref->dialogs[d].controls[c];
                EXPECT_EQ(a.id, b.id);
                EXPECT_EQ(a.x, b.x);
                EXPECT_EQ(a.cy, b.cy);
            }
        }
    }
}

TEST(ResourceModule, ControlIdsAreUniqueInEveryTemplate) {
    auto module = uitest::loadLanguage(2052);
    const QxResourceTable *t = module->table();
    for (uint32_t d = 0; d < t->dialogCount; ++d) {
        std::set<uint32_t> ids;
        for (uint32_t c = 0; c < t->dialogs[d].count; ++c) {
            const uint32_t id = t->dialogs[d].controls[c].id;
            // The id 0xFFFF may stand on several controls of one template, so it is left out. For
            // other ids insert() reports false in second when the id was already there.
            if (id != 0xFFFF) {
                EXPECT_TRUE(ids.insert(id).second) << "template " << t->dialogs[d].id << " id " << id;
            }
        }
    }
}

TEST(ResourceModule, PicturesDecodeAtTheirSizes) {
    struct Row {
        uint32_t id;
        int width;
        int height;
    };
    const Row rows[] = {{141, 14, 14}, {143, 14, 14}, {148, 14, 14},   {181, 14, 14},
                        {184, 14, 14}, {128, 16, 16}, {19016, 39, 16}, {30981, 16, 16}};
    auto module = uitest::loadLanguage(1033);
    for (const Row &row : rows) {
        const QxResImage *record = findImage(module->table(), row.id);
        ASSERT_NE(record, nullptr) << row.id;
        const QImage image = imageFromRecord(*record);
        // A picture that fails to decode ends the test here, before its size is looked at.
        ASSERT_FALSE(image.isNull()) << row.id;
        EXPECT_EQ(image.size(), QSize(row.width, row.height)) << row.id;
    }
}

TEST(ResourceModule, LanguageModuleComesFirstThenTheProgram) {
    // The program's table gets one id that the module has as well (756) and one that it does not
    // have (100), so both the override and the fallback can be seen.
    static const QxResString programStrings[] = {{100, u"program"}, {756, u"program 756"}};
    QxResourceTable program{};
    program.version = kQxResourceVersion;
    program.strings = programStrings;
    program.stringCount = 2;
    auto module = uitest::loadLanguage(1033);
    ResourceSet set;
    set.setProgram(&program);
    // With no language set yet, 756 comes from the program. Once the module is set the same id
    // gives "Buy", while 100 still falls through to the program and 99999, which neither has,
    // gives null.
    EXPECT_EQ(std::u16string(set.string(756)), u"program 756");
    set.setLanguage(module->table());
    EXPECT_EQ(std::u16string(set.string(756)), u"Buy");
    EXPECT_EQ(std::u16string(set.string(100)), u"program");
    EXPECT_EQ(set.string(99999), nullptr);
}

TEST(ResourceModule, EveryStringTheProgramNamesExistsInEveryLanguage) {
    struct Range {
        uint32_t first;
        uint32_t last;
    };
    // Both ends of a range belong to it: {181, 181} is one string, {628, 629} two.
    const Range ranges[] = {{181, 181}, {500, 521}, {601, 618}, {620, 626}, {628, 629}, {632, 640}, {642, 673},
                            {676, 676}, {678, 691}, {696, 707}, {712, 712}, {714, 715}, {725, 729}, {731, 745},
                            {747, 752}, {754, 758}, {775, 779}, {782, 782}, {787, 792}, {797, 808}, {810, 820}};
    for (unsigned language : uitest::kLanguages) {
        auto module = uitest::loadLanguage(language);
        for (const Range &range : ranges)
            for (uint32_t id = range.first; id <= range.last; ++id) {
                const char16_t *text = findString(module->table(), id);
                // An empty text counts as missing. The null test comes first, so text[0] is read
                // only when there is a text.
                EXPECT_TRUE(text != nullptr && text[0] != 0) << language << " string " << id;
            }
    }
}
