// What the script bridge extension keeps for the life of its web process, in one place: made by
// the extension's initialise function and handed to every callback it connects.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "gtk/bridge/extension/connection.h"
#include "gtk/bridge/extension/documents.h"
#include "gtk/bridge/extension/instances.h"
#include "gtk/bridge/extension/member_tables.h"

namespace quillet::bridge::extension {

struct ExtensionState {
  ExtensionState(std::string socket_path, std::string token, std::vector<std::string> book_schemes)
      : schemes(std::move(book_schemes)),
        connection(std::move(socket_path), std::move(token), [this] { instances.KillAll(); }) {}
  ExtensionState(const ExtensionState&) = delete;
  ExtensionState& operator=(const ExtensionState&) = delete;

  std::vector<std::string> schemes;  // documents with these schemes get window.external
  Instances instances;               // the wrappers of native handles the documents hold
  Connection connection;             // to the UI process; its loss kills every wrapper
  MemberTables classes;              // the member tables of the classes met so far
  Frames frames;                     // per frame, its current document
};

}  // namespace quillet::bridge::extension
