/*
 * Exercises the path from a script call to a C++ method: a member is found by name or number and
 * by kind, its arguments are converted, the method runs, and its result or failure comes back as a
 * script value or error. A small object with a static member table stands in for real script
 * objects. The last test covers the handle table, which keeps objects alive for their owners until
 * the handles are released.
 */
#include "core/scripting/dispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace quillet::scripting {
namespace {

// A small object that exercises every kind of thunk the tables use.
class Probe : public ScriptObject {
 public:
  // The counter is optional and not owned; it must outlive the object, because the destructor
  // writes to it.
  explicit Probe(int* destroyed = nullptr) : m_destroyed(destroyed) {}
  ~Probe() override {
    if (m_destroyed) ++*m_destroyed;
  }
  std::string_view ClassName() const override { return "Probe"; }
  // Defined after the member table, which needs the complete class to take the addresses of its
  // methods.
  std::span<const MemberInfo> Members() const override;

  Result<std::string> Repeat(std::string text, int32_t times) {
    std::string out;
    // A zero or negative count skips the loop and gives an empty string.
    for (int32_t i = 0; i < times; ++i) out += text;
    return out;
  }
  Result<int32_t> GetCount() { return m_count; }
  Status PutCount(int32_t value) {
    m_count = value;
    return {};
  }
  Status Fail() { return make_error(ErrorCode::Io, "Disk full on drive Q"); }
  // Throws instead of returning an error, to show that CallMember catches exceptions and turns
  // them into an error result.
  Status Throw() { throw std::runtime_error("thrown inside"); }

 private:
  int* m_destroyed;
  int32_t m_count = 3;
};

// clang-format off
constexpr MemberInfo kProbeMembers[] = {
    Member<&Probe::Repeat>("Repeat", 1, MemberKind::Method),
    Member<&Probe::GetCount>("Count", 2, MemberKind::Get),
    Member<&Probe::PutCount>("Count", 2, MemberKind::Put),
    Member<&Probe::Fail>("Fail", 3, MemberKind::Method),
    Member<&Probe::Throw>("Throw", 4, MemberKind::Method),
};
// clang-format on
std::span<const MemberInfo> Probe::Members() const { return kProbeMembers; }

Result<ScriptValue> call(ScriptObject& object, std::string_view name, MemberKind kind, std::vector<ScriptValue> args) {
  // The kind is part of the search, so asking for a method under a property's name finds nothing
  // and ends in the NotFound error below.
  const MemberInfo* m = FindMember(object, name, kind);
  if (!m) return make_error(ErrorCode::NotFound, "no member");
  return CallMember(object, *m, args);
}

TEST(DispatcherTest, FindsMembersIgnoringCaseAndKind) {
  Probe p;
  EXPECT_EQ(FindMember(p, "rEPEAT", MemberKind::Method)->dispid, 1);
  EXPECT_EQ(FindMember(p, "count", MemberKind::Put)->kind, MemberKind::Put);
  EXPECT_EQ(FindMember(p, "Count", MemberKind::Get)->kind, MemberKind::Get);
  EXPECT_EQ(FindMember(p, "Missing", MemberKind::Method), nullptr);
  EXPECT_EQ(FindMember(p, "Repeat", MemberKind::Get), nullptr);
  // Getter and setter share number 2, so the number alone is ambiguous and the kind picks the
  // entry.
  EXPECT_EQ(FindMember(p, 2, MemberKind::Put)->name, "Count");
  EXPECT_EQ(FindMember(p, 9, MemberKind::Method), nullptr);
}

TEST(DispatcherTest, ConvertsArgumentsAndResults) {
  Probe p;
  // The count is passed as the text "3" and must arrive as the integer 3; below, 7.0 is stored as
  // the integer 7.
  auto r = call(p, "Repeat", MemberKind::Method, {ScriptValue("ab"), ScriptValue("3")});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, ScriptValue("ababab"));
  ASSERT_TRUE(call(p, "Count", MemberKind::Put, {ScriptValue(7.0)}));
  EXPECT_EQ(*call(p, "Count", MemberKind::Get, {}), ScriptValue(int32_t{7}));
}

TEST(DispatcherTest, FailuresBecomeScriptErrorMessages) {
  Probe p;
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    const char* message;
  };
  // The first two cases fail before the method runs, on the argument count and on "x" not being a
  // number. In the last two the method itself fails, and its text must arrive unchanged.
  const Case cases[] = {
      {"Repeat", {ScriptValue("a")}, "Wrong number of arguments for Repeat: 2 expected, 1 given"},
      {"Repeat", {ScriptValue("a"), ScriptValue("x")}, "Type mismatch"},
      {"Fail", {}, "Disk full on drive Q"},
      {"Throw", {}, "thrown inside"},
  };
  for (const auto& c : cases) {
    auto r = call(p, c.name, MemberKind::Method, c.args);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().message, c.message);
  }
}

TEST(DispatcherTest, HandleTableCountsHandOutsAndOwners) {
  // Declared before the table and the object, so it is still valid whenever the Probe destructor
  // increments it.
  int destroyed = 0;
  HandleTable table;
  auto a = std::make_shared<Probe>(&destroyed);
  auto h1 = table.Hold(a, 10);
  // The second Hold returns the same handle but counts as another hand-out, so owner 10 must
  // release it twice.
  EXPECT_EQ(table.Hold(a, 10), h1) << "one object keeps one handle per owner";
  auto other_owner = table.Hold(a, 11);
  EXPECT_NE(other_owner, h1);
  EXPECT_EQ(table.Lookup(h1, 11), nullptr) << "a handle is only valid for its owner";

  // Drops the test's own reference, leaving the table alone to keep the object alive.
  a.reset();
  table.Release(h1, 1);
  EXPECT_NE(table.Lookup(h1, 10), nullptr) << "still handed out once";
  table.Release(h1, 1);
  EXPECT_EQ(table.Lookup(h1, 10), nullptr);
  EXPECT_EQ(destroyed, 0) << "owner 11 still holds it";
  // Drops what the owner holds without naming a handle. Owner 10 is already gone, so this destroys
  // the object.
  table.ReleaseOwner(11);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(table.size(), 0u);
  table.Release(h1, 1);  // a stale release is harmless
}

}  // namespace
}  // namespace quillet::scripting
