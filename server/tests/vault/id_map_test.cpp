/*
 * Checks how notes keep their ids while files move on disk, and that the ids persist. assign_ids
 * matches found files to known notes by path and by the two numbers in FileIdentity, taking a
 * fresh id when neither fits. IdMap stores the id and identity pairs in a database file that can
 * be reopened.
 */
#include "vault/id_map.h"

#include <gtest/gtest.h>

#include <set>

using namespace tolvaren::vault;

namespace {

// Builds the existence check from the found list itself, so no real files are needed. The counter
// restarts on each call, which makes fresh ids predictable: new1, new2 and so on.
std::vector<std::string> assign(const std::vector<KnownNote>& known, const std::vector<FileIdentity>& found) {
  std::set<std::string> on_disk;
  for (auto& file : found)
    on_disk.insert(file.path);
  int counter = 0;
  return assign_ids(
      known, found, [&](const std::string& path) { return on_disk.contains(path); },
      [&] { return "new" + std::to_string(++counter); });
}

}  // namespace

TEST(AssignIds, FollowsNotesAcrossRenamesReplacementsAndCopies) {
  struct Case {
    const char* what;
    std::vector<KnownNote> known;
    std::vector<FileIdentity> found;
    std::vector<std::string> ids;
  };
  // A matching path beats a matching inode. In the swapped case a.md now carries inode 20,
  // formerly B's, yet keeps A. The inode decides only when the old path is gone, as when a.md
  // turns up as dir/b.md.
  const Case cases[] = {
      {"unchanged", {{"A", {"a.md", 1, 10}}}, {{"a.md", 1, 10}}, {"A"}},
      {"renamed outside", {{"A", {"a.md", 1, 10}}}, {{"dir/b.md", 1, 10}}, {"A"}},
      {"saved through a rename", {{"A", {"a.md", 1, 10}}}, {{"a.md", 1, 11}}, {"A"}},
      {"copied", {{"A", {"a.md", 1, 10}}}, {{"a.md", 1, 10}, {"copy.md", 1, 12}}, {"A", "new1"}},
      {"copy listed first", {{"A", {"z.md", 1, 10}}}, {{"a copy.md", 1, 12}, {"z.md", 1, 10}}, {"new1", "A"}},
      // A recycled inode must not steal the id of a file that is still where it was.
      {"inode reused", {{"A", {"a.md", 1, 10}}}, {{"a.md", 1, 11}, {"b.md", 1, 10}}, {"A", "new1"}},
      {"other device", {{"A", {"a.md", 1, 10}}}, {{"b.md", 2, 10}}, {"new1"}},
      {"swapped names",
       {{"A", {"a.md", 1, 10}}, {"B", {"b.md", 1, 20}}},
       {{"a.md", 1, 20}, {"b.md", 1, 10}},
       {"A", "B"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(assign(c.known, c.found), c.ids) << c.what;
  }
}

TEST(AssignIds, NeverGivesTwoFilesOneId) {
  std::vector<KnownNote> known = {{"A", {"a.md", 1, 10}}, {"B", {"b.md", 1, 20}}};
  // Identities repeat on purpose: two files share inode 20 and two share inode 10, so matching by
  // inode alone would hand out an id twice.
  std::vector<FileIdentity> found = {{"a.md", 1, 20}, {"b.md", 1, 20}, {"c.md", 1, 10}, {"d.md", 1, 10}};
  auto ids = assign(known, found);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(IdMap, KeepsIdsAcrossReopening) {
  std::string path = ::testing::TempDir() + "/id_map_test.db";
  // A database left by an earlier run would add records and upset the count below.
  std::remove(path.c_str());
  {
    auto map = IdMap::open(path);
    ASSERT_FALSE(map.is_error());
    ASSERT_FALSE(map.value().put({"n_1", {"a.md", 3, 4}}).is_error());
    ASSERT_FALSE(map.value().put({"n_2", {"b.md", 3, 5}}).is_error());
    // A second put under the same id replaces the first, so one record remains once n_2 is
    // removed.
    ASSERT_FALSE(map.value().put({"n_1", {"moved/a.md", 3, 4}}).is_error());
    ASSERT_FALSE(map.value().remove("n_2").is_error());
  }
  auto map = IdMap::open(path);
  ASSERT_FALSE(map.is_error());
  auto notes = map.value().load();
  ASSERT_FALSE(notes.is_error());
  ASSERT_EQ(notes.value().size(), 1u);
  EXPECT_EQ(notes.value()[0].id, "n_1");
  EXPECT_EQ(notes.value()[0].file.path, "moved/a.md");
}
