// CommonObject, viewer variant: window.external.Common, four texts about the book.
#pragma once

#include <span>
#include <string>

#include "core/config/book_config.h"
#include "core/objects/script_names.h"

namespace quillet::objects {

// The configuration texts the object reports, unchanged (they may hold markup). All empty in a
// program that has no book.
struct BookTexts {
  std::string start_file;
  std::string author;
  std::string copyright;
  std::string name;
};

BookTexts BookTextsFrom(const config::BookConfig& book);

class CommonObject : public ScriptObject {
 public:
  explicit CommonObject(BookTexts texts) : m_texts(std::move(texts)) {}

  std::string_view ClassName() const override { return "CommonAutoObj"; }
  std::span<const MemberInfo> Members() const override { return MemberTable(); }
  static std::span<const MemberInfo> MemberTable();

  Result<std::string> StartFile() { return m_texts.start_file; }
  Result<std::string> Author() { return m_texts.author; }
  Result<std::string> Copyright() { return m_texts.copyright; }
  Result<std::string> Name() { return m_texts.name; }

 private:
  BookTexts m_texts;
};

}  // namespace quillet::objects
