#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteSource.h"
#include "io/InputFault.h"

namespace TavexGps {

// One attribute as the parser gives it: texts that are not NUL-terminated, references decoded.
struct XmlAttribute {
  std::string_view Prefix;
  std::string_view LocalName;
  std::string_view Value;
};

// Where in the document the parser stands, for messages.
struct XmlPosition {
  std::size_t Line;
  std::size_t Column;

  bool operator==(const XmlPosition&) const = default;
};

// What the parser reports of a document's elements, in document order.
class XmlElementHandler {
 public:
  virtual ~XmlElementHandler() = default;
  // After the XML declaration, before the first element: the parser then knows the encoding.
  virtual void StartDocument() {}
  // iInDocument is false for the elements of an entity's replacement text, which the parser goes
  // through at each reference to the entity and which have no bytes of their own in the document.
  virtual void StartElement(std::string_view iPrefix, std::string_view iLocalName,
                            const std::vector<XmlAttribute>& iAttributes, XmlPosition iPosition, bool iInDocument) = 0;
  virtual void EndElement(bool iInDocument) = 0;
  // Whether the handler takes the text between tags, through Characters: the commands read only
  // markup, and the parser passes over their text; a workbook's sheet is its text.
  virtual bool TakesText() const { return false; }
  // A piece of the text, references decoded; one text may come in several pieces. An entity
  // reference other than the five predefined ones stops the parse of such a handler, since its
  // text is not substituted.
  virtual void Characters(std::string_view) {}
};

// Parses a document, streaming, for every command that reads XML alike: the network is never
// used and no external entity or DTD ever opened, what entity references may expand to is
// bounded, and the first fatal error ends the parse. On Linux it is libxml2's parser, which does
// not substitute entities; on Windows the system's XmlLite, which does.
class XmlDocumentParser {
 public:
  XmlDocumentParser(ByteSource& iInput, XmlElementHandler& ioHandler);
  XmlDocumentParser(const XmlDocumentParser&) = delete;
  XmlDocumentParser& operator=(const XmlDocumentParser&) = delete;
  ~XmlDocumentParser();

  // Parses the whole input; returns why it stopped early, with its line and column (no file),
  // or a fault without text. Throws std::bad_alloc when the parser runs out of memory, and what
  // the handler or the input threw.
  InputFault Parse();
  // For the handler: ends the parse with iMessage, placed where the parser stands.
  void Stop(std::string_view iMessage);
  // For a piece whose end the splitter guessed, before Parse: how many elements its prefix opens,
  // which the parse confirms (GuessedEndCheck), failing where the guess does not hold.
  void ConfirmGuessedEnd(std::size_t iDepth);
  // The encoding the parser converts the document from, once StartDocument has come; empty when
  // it reads the document as UTF-8.
  std::string DecoderName() const;

 private:
  struct Context;
  std::unique_ptr<Context> Parsing;
};

// Sets libxml2 up for the whole process, once: none of its messages reaches standard error, from
// any thread. Before parsers run on several threads, the thread that starts them calls it.
void PrepareParsing();

// For a thread that parses a piece of a document for a job: libxml2 writes none of its own
// messages (encoding errors, say) to standard error from this thread, since what a piece's parse
// finds counts only through the errors it returns. Throws std::bad_alloc when libxml2 cannot make
// its state for the thread.
void SilenceParserMessagesOnThisThread();

}  // namespace TavexGps
