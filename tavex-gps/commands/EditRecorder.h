#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KELOsmTavexPlugin.h"
#include "commands/DocumentEdits.h"
#include "jobs/PieceRunner.h"
#include "plugin/ElementLoad.h"
#include "words/GroupHolder.h"

namespace TavexGps {

// The edits a job found in a piece of a document, at offsets in the piece's bytes, for the writer.
struct PieceEdits final : public PieceFindings {
  struct Edit {
    enum class Kind {
      StartListedBlock,
      StartNumberedBlock,
      EndBlock,
      StartListedElement,
      EndListedElement,
      BlockProperty,  // for a table: what a child of the block defines, group Number, octets Saved*
    };
    Kind Type = Kind::EndBlock;
    std::uint64_t At = 0;     // where the edit's tag begins, or ends for EndBlock and EndListedElement
    std::uint64_t Begin = 0;  // of an EndListedElement's tag
    const ListedObjects::Object* Object = nullptr;
    std::uint64_t Number = 0;  // of a numbered block, counting from the piece's start
    std::size_t NameAt = 0;    // an EndListedElement's name, in Texts
    std::size_t NameLength = 0;
    // The block that a StartListedBlock's or an EndListedElement's object saves to, in Texts, when the
    // job saved it.
    bool Saved = false;
    std::size_t SavedAt = 0;
    std::size_t SavedLength = 0;
    bool EmptyTag = false;
    bool BlockReplaced = false;
  };
  std::vector<Edit> Edits;
  std::string Texts;
};

// What a job saves the blocks of the listed objects with, so that the writer only copies them:
// the objects' groups, its own plug-in object and an object to hold the groups.
struct JobSaver {
  const ListedObjects* Listed = nullptr;
  std::unique_ptr<KELOsmTavex::Plugin> Plugin;
  GroupHolder Holder;
  std::string Block;
};

// Keeps the edits of a piece that a DocumentEditor finds in the piece's parse, which reads the
// piece after its prefix: the edits of the elements that the prefix opens or that the suffix
// closes belong to the pieces where their tags stand. The children of the blocks to edit are
// loaded here, so that the writer knows what each block defines; the blocks of objects known
// here are saved here, those of numbered blocks only the writer knows.
class EditRecorder final : public DocumentEdits {
 public:
  EditRecorder(PieceEdits& oEdits, JobSaver& ioSaver, std::size_t iPrefixSize, std::size_t iBytesSize);
  // For a table in words, whose rows the writer applies to what each block defines and makes
  // the groups of an element without a block of: no block is saved here, as only the writer
  // knows what they become.
  void LeaveBlocksUnsaved() { SavesBlocks = false; }

  void Bytes(std::string_view, std::uint64_t) override {}
  void CopyTo(std::uint64_t) override {}
  void StartListedBlock(std::uint64_t iBegin, const ListedObjects::Object& iObject, SavedBlockText) override;
  void StartNumberedBlock(std::uint64_t iBegin, std::uint64_t iNumber) override;
  void EndBlock(std::uint64_t iEnd) override;
  void StartListedElement(std::uint64_t iBegin, const ListedObjects::Object& iObject) override;
  void EndListedElement(const ListedElementEnd& iEnd) override;
  void BlockChild(std::string_view iLocalName, const std::vector<XmlAttribute>& iAttributes) override;

 private:
  // Records what the plug-in defines for a block's child.
  class PropertyRecorder final : public GroupDefinitions {
   public:
    explicit PropertyRecorder(EditRecorder& ioRecorder) : Recorder(ioRecorder) {}

   private:
    void DefineGroup(KELGroup iGroup, std::span<const std::uint8_t> iOctets) override;

    EditRecorder& Recorder;
  };

  PieceEdits::Edit& Add(PieceEdits::Edit::Kind iKind, std::uint64_t iAt);
  void Save(PieceEdits::Edit& ioEdit, const ListedObjects::Object& iObject);

  PieceEdits& Found;
  JobSaver& Saver;
  std::uint64_t PrefixSize;
  std::uint64_t BytesEnd;  // in the parse: where the suffix begins
  bool SavesBlocks = true;
  std::uint64_t BlockAt = 0;  // where the block of the children being loaded begins
  PropertyRecorder Properties{*this};
};

// Hands the edits of a piece that starts at the document's offset iBase, whose first block is
// the document's iBlocksBefore + 1st, to ioEdits, which holds the piece's bytes.
void ReplayEdits(const PieceEdits& iFound, std::uint64_t iBase, std::uint64_t iBlocksBefore, DocumentEdits& ioEdits);

}  // namespace TavexGps
