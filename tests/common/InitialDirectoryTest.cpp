// SPDX-License-Identifier: GPL-3.0-or-later
// The open dialog's starting folder: the fixed folder, else the default Thunderbird profile's
// Local Folders as profiles.ini names it, else the user's own folder.

#include "common/InitialDirectory.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

/// A path from UTF-8 text, as profiles.ini spells it, on every platform.
fs::path utf8Path(const char* text)
{
    // On Windows, a narrow-string path is read in the ANSI code page, so going through
    // std::u8string keeps UTF-8 names such as the Polish profile intact on every platform.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text)));
}

// Describes one profiles.ini setup and the Local Folders path that localFoldersIn should find in
// it.
struct ProfilesCase {
    const char* name;
    const char* profilesIni;           ///< nullptr for no file
    std::vector<const char*> profiles; ///< folders made, each with Mail/Local Folders
    const char* expected;              ///< relative to the Thunderbird folder; "" for none
};

class LocalFoldersIn : public ::testing::TestWithParam<ProfilesCase> {};

// Lays out a Thunderbird folder from the row and checks that localFoldersIn names the expected
// Local Folders, or an empty path when none is expected.
TEST_P(LocalFoldersIn, FindsTheDefaultProfilesLocalFolders)
{
    const ProfilesCase& row = GetParam();
    TempDir thunderbird;
    // A null profilesIni leaves the folder without the file, while the listed profile folders are
    // still made, as in NoProfilesIniGivesNone.
    if (row.profilesIni)
        thunderbird.write("profiles.ini", row.profilesIni);
    // Made for every row but given no Mail/Local Folders, so a profile whose Path points here
    // exists yet yields nothing.
    fs::create_directories(thunderbird.path() / "empty.p");
    for (const char* profile : row.profiles)
        fs::create_directories(thunderbird.path() / utf8Path(profile) / "Mail" / "Local Folders");
    fs::path wanted;
    // The expected path is normalized and given the platform's separators, so localFoldersIn must
    // return it in that same form; an empty expected leaves wanted as an empty path.
    if (*row.expected != '\0')
        wanted = (thunderbird.path() / utf8Path(row.expected)).lexically_normal().make_preferred();
    EXPECT_EQ(shell::localFoldersIn(thunderbird.path()), wanted);
}

// The rows fix the choice order: an Install section's Default beats a profile marked Default=1,
// that mark beats list order, and with neither, Profile0 comes first. CR LF lines, spaces around
// names and values, and UTF-8 paths are also read.
INSTANTIATE_TEST_SUITE_P(
    Table, LocalFoldersIn,
    ::testing::Values(ProfilesCase{"TheInstallationsDefaultWinsOverDefault1",
                                   "[Install4F96D1932A9F858E]\nDefault=Profiles/b.default-release\nLocked=1\n\n"
                                   "[Profile1]\nName=default\nIsRelative=1\nPath=Profiles/a.default\nDefault=1\n\n"
                                   "[Profile0]\nName=default-release\nIsRelative=1\nPath=Profiles/b.default-release\n",
                                   {"Profiles/a.default", "Profiles/b.default-release"},
                                   "Profiles/b.default-release/Mail/Local Folders"},
                      ProfilesCase{"WithoutAnInstallationSectionTheProfileMarkedDefault1",
                                   "[General]\nStartWithLastProfile=1\n\n"
                                   "[Profile0]\nName=one\nIsRelative=1\nPath=one.p\n\n"
                                   "[Profile1]\nName=two\nIsRelative=1\nPath=two.p\nDefault=1\n",
                                   {"one.p", "two.p"},
                                   "two.p/Mail/Local Folders"},
                      ProfilesCase{"WithoutAnyMarkTheFirstProfileListed",
                                   "[Profile0]\r\nName=one\r\nIsRelative=1\r\nPath=one.p\r\n\r\n"
                                   "[Profile1]\r\nName=two\r\nIsRelative=1\r\nPath=two.p\r\n",
                                   {"one.p", "two.p"},
                                   "one.p/Mail/Local Folders"},
                      ProfilesCase{"SpacesAroundNamesAndValuesAreTrimmed",
                                   "  [Profile0]  \n Name = one \n Path = one.p \n Default = 1 \n",
                                   {"one.p"},
                                   "one.p/Mail/Local Folders"},
                      ProfilesCase{"APolishProfileNameInUtf8",
                                   "[Profile0]\nName=one\nIsRelative=1\nPath=\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87.p\n",
                                   {"\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87.p"},
                                   "\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87.p/Mail/Local Folders"},
                      ProfilesCase{"AProfileWithoutLocalFoldersGivesNone",
                                   "[Profile0]\nName=one\nIsRelative=1\nPath=empty.p\nDefault=1\n",
                                   {},
                                   ""},
                      ProfilesCase{"AnEmptyPathGivesNone", "[Profile0]\nName=one\nPath=\n", {}, ""},
                      ProfilesCase{"NoProfilesIniGivesNone", nullptr, {"one.p"}, ""}),
    [](const ::testing::TestParamInfo<ProfilesCase>& row) { return std::string(row.param.name); });

// With IsRelative=0 the Path is used as it stands rather than joined to the Thunderbird folder.
TEST(LocalFoldersIn, TakesAnAbsoluteProfilePathAsItStands)
{
    // profiles.ini holds an absolute path for a profile made outside its folder.
    TempDir thunderbird, elsewhere;
    fs::create_directories(elsewhere.path() / "Mail" / "Local Folders");
    const std::u8string absolute = elsewhere.path().u8string();
    // The u8string's bytes are copied one by one into a std::string, so profiles.ini holds the
    // path as UTF-8, the way utf8Path reads it.
    thunderbird.write("profiles.ini", "[Profile0]\nName=default\nIsRelative=0\nPath=" +
                                          std::string(absolute.begin(), absolute.end()) + "\n");
    EXPECT_EQ(shell::localFoldersIn(thunderbird.path()),
              (elsewhere.path() / "Mail" / "Local Folders").lexically_normal().make_preferred());
}

// The fixed folder counts only if it exists as a directory; failing that, a home's Local Folders
// is used, and failing that, the fallback.
TEST(InitialDirectory, PrefersTheFixedFolderThenLocalFoldersThenTheFallback)
{
    TempDir fixed, thunderbird, fallback;
    fs::create_directories(thunderbird.path() / "p" / "Mail" / "Local Folders");
    thunderbird.write("profiles.ini", "[Profile0]\nPath=p\n");
    const fs::path localFolders = (thunderbird.path() / "p" / "Mail" / "Local Folders").make_preferred();
    const fs::path missing = fixed.path() / "not there";

    // The fixed folder exists, so it wins even though Local Folders exists too.
    EXPECT_EQ(shell::initialDirectory({fixed.path(), {thunderbird.path()}, fallback.path()}), fixed.path());
    // A missing fixed folder and an empty one both fall through to the home's Local Folders.
    EXPECT_EQ(shell::initialDirectory({missing, {thunderbird.path()}, fallback.path()}), localFolders);
    EXPECT_EQ(shell::initialDirectory({{}, {thunderbird.path()}, fallback.path()}), localFolders);
    // A home that does not exist gives no Local Folders, just as an empty list of homes does, so
    // the fallback is used.
    EXPECT_EQ(shell::initialDirectory({missing, {missing}, fallback.path()}), fallback.path());
    EXPECT_EQ(shell::initialDirectory({missing, {}, fallback.path()}), fallback.path());
    // A fixed "folder" that is a file does not count.
    EXPECT_EQ(shell::initialDirectory({fixed.write("file", "x"), {}, fallback.path()}), fallback.path());
}

// Homes are tried in the order given. A home without profiles.ini, or whose profile lacks
// Mail/Local Folders, is skipped, and the first one that has it is used.
TEST(InitialDirectory, TheFirstHomeWithADefaultProfilesLocalFoldersWins)
{
    TempDir none, withoutLocalFolders, first, second, fallback;
    fs::create_directories(withoutLocalFolders.path() / "p");
    withoutLocalFolders.write("profiles.ini", "[Profile0]\nPath=p\n");
    for (TempDir* home : {&first, &second}) {
        fs::create_directories(home->path() / "p" / "Mail" / "Local Folders");
        home->write("profiles.ini", "[Profile0]\nPath=p\n");
    }
    const fs::path firstFolders = (first.path() / "p" / "Mail" / "Local Folders").make_preferred();
    EXPECT_EQ(shell::initialDirectory({{}, {none.path(), withoutLocalFolders.path(), first.path(), second.path()},
                                       fallback.path()}),
              firstFolders);
    // Swapping the order makes second win, so list order decides, not which home was made first.
    EXPECT_EQ(shell::initialDirectory({{}, {second.path(), first.path()}, fallback.path()}),
              (second.path() / "p" / "Mail" / "Local Folders").make_preferred());
}

// Checks the real folders: the fallback must exist as a directory. On Windows there is one fixed
// folder and one Thunderbird home beside an existing parent. Elsewhere there is no fixed folder,
// and three homes under the fallback are searched in this order: plain, Snap, Flatpak.
TEST(InitialDirectory, SearchesThisSystemsFolders)
{
    const shell::SearchFolders folders = shell::systemFolders();
    EXPECT_TRUE(fs::is_directory(folders.fallback)) << folders.fallback;
#ifdef _WIN32
    EXPECT_EQ(folders.fixed, fs::path(L"C:\\Documents and Settings\\Kwerdal\\Dane aplikacji\\Thunderbird\\Profiles\\"
                                      L"default\\l15opxye.slt\\Mail\\Local Folders"));
    ASSERT_EQ(folders.thunderbird.size(), 1U);
    EXPECT_EQ(folders.thunderbird[0].filename(), L"Thunderbird");
    EXPECT_TRUE(fs::is_directory(folders.thunderbird[0].parent_path())) << folders.thunderbird[0];
    EXPECT_EQ(folders.fallback.filename(), L"Documents");
#else
    EXPECT_TRUE(folders.fixed.empty());
    EXPECT_EQ(folders.thunderbird,
              (std::vector<fs::path>{folders.fallback / ".thunderbird", folders.fallback / "snap/thunderbird/common/.thunderbird",
                                     folders.fallback / ".var/app/org.mozilla.Thunderbird/.thunderbird"}));
#endif
}

#ifndef _WIN32
// Calling initialDirectory with no arguments reads HOME on each call, so changing HOME between
// calls changes the answer. Each Snap or Flatpak home sits under its own temporary HOME, so only
// that one home can supply the result.
TEST(InitialDirectory, IsTheHomeFolderWithoutAThunderbirdProfile)
{
    TempDir home;
    const char* old = std::getenv("HOME");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("HOME", home.path().c_str(), 1);
    const fs::path withoutProfile = shell::initialDirectory();
    fs::create_directories(home.path() / ".thunderbird" / "x" / "Mail" / "Local Folders");
    home.write(".thunderbird/profiles.ini", "[Profile0]\nPath=x\n");
    const fs::path withProfile = shell::initialDirectory();
    // Ubuntu's Thunderbird is a Snap, Flathub's a Flatpak: each keeps its home in a folder of its own.
    TempDir snapHome, flatpakHome;
    const fs::path snap = snapHome.path() / "snap/thunderbird/common/.thunderbird";
    const fs::path flatpak = flatpakHome.path() / ".var/app/org.mozilla.Thunderbird/.thunderbird";
    for (const fs::path& thunderbird : {snap, flatpak}) {
        fs::create_directories(thunderbird / "y" / "Mail" / "Local Folders");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before initialDirectory reads it.
        std::ofstream(thunderbird / "profiles.ini") << "[Profile0]\nPath=y\n";
    }
    setenv("HOME", snapHome.path().c_str(), 1);
    const fs::path withSnap = shell::initialDirectory();
    setenv("HOME", flatpakHome.path().c_str(), 1);
    const fs::path withFlatpak = shell::initialDirectory();
    // HOME is restored before the checks, so it never points at the temporary folders after this
    // test.
    setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(withoutProfile, home.path());
    EXPECT_EQ(withProfile, home.path() / ".thunderbird" / "x" / "Mail" / "Local Folders");
    EXPECT_EQ(withSnap, snap / "y" / "Mail" / "Local Folders");
    EXPECT_EQ(withFlatpak, flatpak / "y" / "Mail" / "Local Folders");
}
#endif

} // namespace
