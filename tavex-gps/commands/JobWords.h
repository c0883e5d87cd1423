#pragma once

#include <memory>

#include "KELOsmTavexPlugin.h"
#include "plugin/PluginHost.h"
#include "words/GroupWords.h"

namespace TavexGps {

// What a thread's table printers put groups in words with: a plug-in object of the thread's own,
// which its loader does not use, and the words it keeps.
struct JobWords {
  explicit JobWords(const PluginHost& iHost) : Plugin(iHost.NewPlugin()), Words(*Plugin) {}

  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
  GroupWords Words;
};

}  // namespace TavexGps
