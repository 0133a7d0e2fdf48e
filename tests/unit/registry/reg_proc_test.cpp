/*
 * Checks the registry routines against real store files in a temporary directory, along with the
 * helpers that map root names and book names to keys. Write and delete results have two levels: an
 * error when the store itself fails, and inside a success a true or false, where false means the
 * call was turned down or found nothing to act on. Several tests open a second registry on the
 * same folders to prepare a file or to act as another process. Checks that need an ordinary user
 * or two writers run in forked children, which report through their exit status.
 */
#include "core/registry/reg_proc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "core/registry/ebook_key.h"
#include "tests/support/temp_dir.h"

using quillet::testing::TempDir;

namespace quillet::registry {
namespace {

constexpr RootKey kCU = RootKey::CurrentUser;

// m_dir must stay declared before m_reg: members are built in declaration order, and the
// initializer of m_reg calls locations(), which reads m_dir. Destruction runs in reverse, so the
// registry is gone before its directory object is.
class RegProcTest : public ::testing::Test {
 protected:
  // Both paths derive from m_dir, so another registry built from locations() works on the same
  // stores as m_reg.
  RegistryLocations locations() const { return {m_dir.slash() + "user", m_dir.slash() + "system"}; }
  TempDir m_dir;
  SharedRegistry m_reg{locations()};
};

TEST(RootKeyTest, ThirdAndFourthCharacterDecide) {
  // The first two characters do not matter, so "xxLM" gives the same root as "hklm". "HKU" is
  // complete with three characters while "HKC" is not, and the long form "HKEY_CURRENT_USER" is
  // unknown because its third and fourth characters are "EY".
  const std::pair<const char*, RootKey> cases[] = {
      {"HKCU", RootKey::CurrentUser}, {"hklm", RootKey::LocalMachine},      {"xxLM", RootKey::LocalMachine},
      {"HKCR", RootKey::ClassesRoot}, {"HKCC", RootKey::CurrentConfig},     {"HKU", RootKey::Users},
      {"HKDD", RootKey::DynData},     {"HKPD", RootKey::PerformanceData},   {"HKC", RootKey::None},
      {"HK", RootKey::None},          {"HKEY_CURRENT_USER", RootKey::None}, {"HKCX", RootKey::None},
  };
  for (auto [name, root] : cases) EXPECT_EQ(RootKeyFromName(name), root) << name;
}

TEST(EBookKeyTest, CutsTheNameToTenCharactersThenTrims) {
  // The cut comes before the trim, so leading blanks use up part of the ten characters: "  My Book
  // Title" is cut to "  My Book " and trimmed to "My Book". Inner blanks stay. The id is read as a
  // number, so "000000001" becomes 1, and "abc" or an empty id becomes 0.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"000000001", "My Garden Guide", "1-My Garden"},
      {"1", " Ab  cdefghijk", "1-Ab  cdefg"},
      {"000000001", "  My Book Title", "1-My Book"},
      {"abc", "Short", "0-Short"},
      {"", "\tTab", "0-Tab"},
  };
  for (auto [id, name, suffix] : cases)
    EXPECT_EQ(MakeEBookKey(id, name), std::string("SOFTWARE\\eBook Quillet Books\\") + suffix) << name;
}

TEST_F(RegProcTest, ValueKindsReadAsTheRoutinesDefine) {
  // The key has to exist first, because the write routines do not create it.
  ASSERT_TRUE(*m_reg.EnsureRegKey(kCU, "Software\\Test"));
  ASSERT_TRUE(*m_reg.WriteRegString(kCU, "Software\\Test", "Text", "12"));
  ASSERT_TRUE(*m_reg.WriteRegInt(kCU, "Software\\Test", "Number", 77));
  ASSERT_TRUE(*m_reg.WriteRegValue(kCU, "Software\\Test", "Blob", {ValueType::Binary, Bytes(4, std::byte{0})}));
  // Eight bytes are too long for an integer and one byte is too short, so "Long" and "Short" test
  // both sides of the four-byte size.
  ASSERT_TRUE(*m_reg.WriteRegValue(kCU, "Software\\Test", "Long", {ValueType::Binary, Bytes(8, std::byte{1})}));
  ASSERT_TRUE(*m_reg.WriteRegValue(kCU, "Software\\Test", "Short", {ValueType::Binary, {std::byte{5}}}));

  EXPECT_EQ(*m_reg.ReadRegString(kCU, "software\\TEST", "text"), "12") << "keys and names ignore case";
  EXPECT_EQ(*m_reg.ReadRegString(kCU, "Software\\Test", "Missing"), "");
  EXPECT_EQ(*m_reg.ReadRegString(kCU, "Software\\Nothing", "Text"), "");
  // Reading a number as text is an error, unlike a missing value or key, which reads as an empty
  // string.
  auto not_text = m_reg.ReadRegString(kCU, "Software\\Test", "Number");
  ASSERT_FALSE(not_text);
  EXPECT_EQ(not_text.error().message, "Invalid data type for 'Number'");

  EXPECT_EQ(*m_reg.ReadRegInt(kCU, "Software\\Test", "Text"), 0) << "a string holding 12 reads as 0";
  EXPECT_EQ(*m_reg.ReadRegInt(kCU, "Software\\Test", "Short"), 5) << "missing upper bytes read as zero";
  EXPECT_EQ(m_reg.ReadRegInt(kCU, "Software\\Test", "Long").error().message, "Invalid data type for 'Long'");

  EXPECT_TRUE(*m_reg.ReadRegBool(kCU, "Software\\Test", "Number", false));
  // The last argument is the default and applies only when the value is missing: "Number" above
  // holds 77 and reads as true although its default is false.
  EXPECT_TRUE(*m_reg.ReadRegBool(kCU, "Software\\Test", "Missing", true));
  // Text that ReadRegInt reads as 0 is an error here, and an overlong binary value fails with a
  // different message than it does there.
  EXPECT_EQ(m_reg.ReadRegBool(kCU, "Software\\Test", "Text", false).error().message, "Invalid data type for 'Text'");
  EXPECT_EQ(m_reg.ReadRegBool(kCU, "Software\\Test", "Long", false).error().message, "Failed to get data for 'Long'");

  // WriteRegInt keeps a binary value binary and leaves text alone.
  ASSERT_TRUE(*m_reg.WriteRegInt(kCU, "Software\\Test", "Blob", 0x01020304));
  EXPECT_EQ(m_reg.ReadRegValue(kCU, "Software\\Test", "Blob")->type, ValueType::Binary);
  EXPECT_EQ(*m_reg.ReadRegInt(kCU, "Software\\Test", "Blob"), 0x01020304);
  // The call still answers true although the text stays "12", so a true result does not prove that
  // the number was stored.
  ASSERT_TRUE(*m_reg.WriteRegInt(kCU, "Software\\Test", "Text", 5));
  EXPECT_EQ(*m_reg.ReadRegString(kCU, "Software\\Test", "Text"), "12");
}

TEST_F(RegProcTest, WritesNeverCreateKeysAndUnknownRootsDoNothing) {
  // A missing key makes the write a success holding false, not an error. The two checks below
  // confirm that no key or value was left behind.
  EXPECT_FALSE(*m_reg.WriteRegString(kCU, "Software\\Absent", "A", "x"));
  EXPECT_FALSE(m_reg.RegKeyPresent(kCU, "Software\\Absent"));
  EXPECT_FALSE(m_reg.RegValuePresent(kCU, "Software\\Absent", "A"));
  EXPECT_FALSE(*m_reg.WriteRegString(RootKey::None, "Software", "A", "x"));
  // Creating a key under an unknown root is an error, whereas the write just above only answers
  // false.
  auto create = m_reg.EnsureRegKey(RootKey::None, "Software\\X");
  ASSERT_FALSE(create);
  EXPECT_EQ(create.error().message, "Failed to create key Software\\X");
  // Other roots are files the user does not own; a missing one opens nowhere.
  EXPECT_FALSE(m_reg.EnsureRegKey(RootKey::LocalMachine, "Software\\X"));
  EXPECT_FALSE(m_reg.HasFullAccess(RootKey::LocalMachine, "Software"));
}

// Reads through a root file the user may read but not write; returns the number of the first
// check that failed, 0 when all held.
int check_read_only_root(SharedRegistry& reg) {
  // Plain return codes replace test assertions because this may run in a forked child, where a
  // recorded failure would not reach the parent's test run.
  if (*reg.ReadRegString(RootKey::LocalMachine, "Software\\Vendor", "Path") != "/opt/vendor") return 1;
  if (!reg.RegKeyPresent(RootKey::LocalMachine, "Software\\Vendor")) return 2;
  if (reg.HasFullAccess(RootKey::LocalMachine, "Software\\Vendor")) return 3;
  auto write = reg.WriteRegString(RootKey::LocalMachine, "Software\\Vendor", "Path", "/tmp/evil");
  // Refusal must come as a success holding false: both an error and a true count as a failed
  // check. Creating a key is stricter and must give an error.
  if (!write || *write) return 4;
  if (reg.EnsureRegKey(RootKey::LocalMachine, "Software\\Other")) return 5;
  if (auto deleted = reg.DeleteKey(RootKey::LocalMachine, "Software\\Vendor", true); !deleted || *deleted) return 6;
  return 0;
}

TEST_F(RegProcTest, ReadOnlyRootFileRefusesWritesButReads) {
  {
    // This registry takes the "system" folder as its user location, so writes under the current
    // user root create hkcu.db there. The block ends its lifetime before the file is renamed.
    SharedRegistry admin({m_dir.slash() + "system", m_dir.slash() + "unused"});
    ASSERT_TRUE(*admin.EnsureRegKey(kCU, "Software\\Vendor"));
    ASSERT_TRUE(*admin.WriteRegString(kCU, "Software\\Vendor", "Path", "/opt/vendor"));
  }
  std::string system = m_dir.slash() + "system/";
  // Under its new name the file serves as the local machine root of m_reg, whose system location
  // is this same folder.
  ASSERT_EQ(::rename((system + "hkcu.db").c_str(), (system + "hklm.db").c_str()), 0);
  ::unlink((system + "hkcu.db-wal").c_str());
  ::unlink((system + "hkcu.db-shm").c_str());
  ::chmod((system + "hklm.db").c_str(), 0444);
  ::chmod(system.c_str(), 0555);
  // Permission bits do not stop root, so the check can run directly only for an ordinary user.
  if (::geteuid() != 0) {
    EXPECT_EQ(check_read_only_root(m_reg), 0);
    return;
  }
  // Root may write any file: run the checks as an ordinary user in a child process.
  ::chmod(m_dir.str().c_str(), 0755);
  // The child can drop its rights for good while the parent keeps them to clean up the directory.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group must change first, since a process that has given up root may no longer change its
    // group. Exit code 100 keeps this failure apart from the numbered checks.
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(100);
    // A new registry is built after the switch, so files are opened with the ordinary user's
    // rights. Leaving through _exit skips the destructors of objects copied by the fork, including
    // the temporary directory that the parent still uses.
    SharedRegistry as_user(locations());
    ::_exit(check_read_only_root(as_user));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "first failed check";
}

// The current user's store is read-only: every write and deletion fails (never "the key did not
// open"), the failure log hears why, reads still work. Returns the first failed check, 0 if none.
int check_read_only_user_store(SharedRegistry& reg) {
  std::vector<Error> logged;
  reg.SetFailureLog([&](const Error& e) { logged.push_back(e); });
  auto read = reg.ReadRegString(kCU, "Software\\Book", "Name");
  if (!read || *read != "kept") return 1;
  auto write = reg.WriteRegString(kCU, "Software\\Book", "Name", "lost");
  // In the user's own store a refused write is an error, not the success holding false that a
  // read-only system root gives.
  if (write || write.error().message != "Failed to set data for 'Name'") return 2;
  if (reg.WriteRegInt(kCU, "Software\\Book", "Count", 1)) return 3;
  // The key does not exist, which would give false in a writable store; here the read-only store
  // must win and produce an error.
  if (reg.WriteRegString(kCU, "Software\\Missing", "Name", "lost")) return 4;
  if (reg.DeleteValue(kCU, "Software\\Book", "Name")) return 5;
  if (reg.DeleteKey(kCU, "Software\\Book", true)) return 6;
  if (reg.EnsureRegKey(kCU, "Software\\New")) return 7;
  // Checks 2 to 7 make six failing calls and each must log exactly once. The successful read
  // before them adds nothing.
  if (logged.size() != 6) return 8;
  // The caller sees only the general message, so the log entry must carry the cause and the path
  // of the store file.
  if (logged[0].message.find("may not be written") == std::string::npos || !logged[0].context.ends_with("hkcu.db"))
    return 9;
  if (*reg.ReadRegString(kCU, "Software\\Book", "Name") != "kept") return 10;
  return 0;
}

TEST_F(RegProcTest, AReadOnlyUserStoreFailsEveryWriteAndSaysWhy) {
  {
    // The value is stored while the file is still writable, and the block closes this registry
    // before the mode changes.
    SharedRegistry before(locations());
    ASSERT_TRUE(*before.EnsureRegKey(kCU, "Software\\Book"));
    ASSERT_TRUE(*before.WriteRegString(kCU, "Software\\Book", "Name", "kept"));
  }
  std::string user = m_dir.slash() + "user/";
  ::unlink((user + "hkcu.db-wal").c_str());
  ::unlink((user + "hkcu.db-shm").c_str());
  ASSERT_EQ(::chmod((user + "hkcu.db").c_str(), 0444), 0);
  if (::geteuid() != 0) {
    SharedRegistry reg(locations());
    EXPECT_EQ(check_read_only_user_store(reg), 0);
    return;
  }
  // Root may write any file: the store belongs to an ordinary user, who runs the checks.
  ::chmod(m_dir.str().c_str(), 0755);
  // The ordinary user owns both the folder and the file, so only the file's mode 0444 stands in
  // the way of writing.
  ASSERT_EQ(::chown(user.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown((user + "hkcu.db").c_str(), 65534, 65534), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(100);
    SharedRegistry as_user(locations());
    ::_exit(check_read_only_user_store(as_user));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "first failed check";
}

TEST_F(RegProcTest, ADamagedUserStoreFailsWritesAndSaysWhy) {
  // The file is filled with bytes that form no valid database before m_reg is first used in this
  // test.
  m_dir.write("user/hkcu.db", std::string(8192, 'x'));
  std::vector<Error> logged;
  m_reg.SetFailureLog([&](const Error& e) { logged.push_back(e); });
  auto created = m_reg.EnsureRegKey(kCU, "Software\\Book");
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().message, "Failed to create key Software\\Book");
  auto written = m_reg.WriteRegString(kCU, "Software\\Book", "Name", "lost");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "Failed to set data for 'Name'");
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_NE(logged[1].message.find("not a database"), std::string::npos) << logged[1].describe();
  EXPECT_EQ(logged[1].context, m_dir.slash() + "user/hkcu.db");
  // A damaged store fails writes but not reads, which succeed with an empty string as if the value
  // were missing.
  EXPECT_EQ(*m_reg.ReadRegString(kCU, "Software\\Book", "Name"), "") << "reads find nothing";
}

TEST_F(RegProcTest, TextsAreStoredWhole) {
  ASSERT_TRUE(*m_reg.EnsureRegKey(kCU, "Software\\Texts"));
  // Explicit lengths keep the zero bytes in the strings; without them "a\0b" would be cut to "a"
  // before it reached the store.
  for (std::string text : {std::string("a\0b", 3), std::string("ends\0", 5), std::string("\0", 1),
                           std::string("caf\xC3\xA9 \xF0\x9F\x90\xA6")}) {
    ASSERT_TRUE(*m_reg.WriteRegString(kCU, "Software\\Texts", "t", text));
    EXPECT_EQ(*m_reg.ReadRegString(kCU, "Software\\Texts", "t"), text);
  }
}

TEST_F(RegProcTest, DeleteKeyHonoursSubkeysAndValueNamesKeepTheirOrder) {
  // One call creates the whole chain, so "A" and "A\B" exist as well.
  ASSERT_TRUE(*m_reg.EnsureRegKey(kCU, "A\\B\\C"));
  ASSERT_TRUE(*m_reg.WriteRegString(kCU, "A\\B\\C", "deep", "1"));
  // Without the subkey flag, a key that has subkeys is left whole and the answer is false.
  EXPECT_FALSE(*m_reg.DeleteKey(kCU, "A", false));
  EXPECT_TRUE(m_reg.RegKeyPresent(kCU, "A\\B\\C"));
  EXPECT_TRUE(*m_reg.DeleteKey(kCU, "A", true));
  EXPECT_FALSE(m_reg.RegKeyPresent(kCU, "A"));
  EXPECT_FALSE(m_reg.RegValuePresent(kCU, "A\\B\\C", "deep"));
  EXPECT_FALSE(*m_reg.DeleteKey(kCU, "", true)) << "the root itself is never deleted";

  ASSERT_TRUE(*m_reg.EnsureRegKey(kCU, "K"));
  for (const char* name : {"zeta", "alpha", "mid"}) ASSERT_TRUE(*m_reg.WriteRegString(kCU, "K", name, "v"));
  // Writing under another spelling updates the existing value, which keeps its first spelling and
  // its place in the list.
  ASSERT_TRUE(*m_reg.WriteRegString(kCU, "K", "ALPHA", "again"));
  EXPECT_EQ(*m_reg.ValueNames(kCU, "K"), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_TRUE(*m_reg.DeleteValue(kCU, "K", "Alpha"));
  EXPECT_FALSE(*m_reg.DeleteValue(kCU, "K", "Alpha"));
  // A missing key gives no list at all, which callers can tell from a key without values.
  EXPECT_FALSE(m_reg.ValueNames(kCU, "Nope").has_value());
}

TEST_F(RegProcTest, TwoProcessesWritingAtOnceLoseNothing) {
  // The key is made before the fork, since neither child creates it and their writes would answer
  // false.
  ASSERT_TRUE(*m_reg.EnsureRegKey(kCU, "Shared"));
  constexpr int kPerProcess = 150;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      // Each child opens its own registry instead of using the one inherited through the fork,
      // because a database connection must not be carried across a fork.
      SharedRegistry mine(locations());
      int failures = 0;
      for (int i = 0; i < kPerProcess; ++i) {
        std::string name = "p" + std::to_string(c) + "_" + std::to_string(i);
        auto w = mine.WriteRegString(kCU, "Shared", name, name);
        auto n = mine.WriteRegInt(kCU, "Shared", "counter" + std::to_string(c), i);
        // A write counts as failed both when it returns an error and when it answers false.
        if (!w || !*w || !n || !*n) ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto names = m_reg.ValueNames(kCU, "Shared");
  ASSERT_TRUE(names);
  std::set<std::string> unique(names->begin(), names->end());
  // Two children write 150 distinct names each plus one counter each: 2 * 150 + 2 = 302.
  EXPECT_EQ(unique.size(), 2u * kPerProcess + 2);
  EXPECT_EQ(*m_reg.ReadRegString(kCU, "Shared", "p1_149"), "p1_149");
  // The counter is overwritten on each round from 0 to 149, so the last write must be the one that
  // stays.
  EXPECT_EQ(*m_reg.ReadRegInt(kCU, "Shared", "counter0"), kPerProcess - 1);
}

}  // namespace
}  // namespace quillet::registry
