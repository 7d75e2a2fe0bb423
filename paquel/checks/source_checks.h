// The coding rules a program's units and text forms must pass before a
// release: calls and libraries that must not ship, connections and data sets
// left open at design time, cleared creation events, editable report
// previews, server fields and references the server must not hold, and the
// notes title every client form needs. One validator serves a whole run so
// its patterns are compiled once; it keeps no state of its own, so several
// threads may check files with it at once.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/regex.h"
#include "paquel/checks/pq_string_list.h"
#include "paquel/checks/source_state.h"
#include "paquel/checks/source_text.h"
#include "paquel/checks/word_finder.h"

namespace paquel {

// True when a form line opens an object: trimmed and upper-cased, it holds
// "OBJECT" or "INHERIT" anywhere.
bool EsLineaDeObjeto(std::string_view line);

// What ValidarConexion answers about one file; the values are the codes
// TraducirNum turns into errors. A later finding in a form replaces an
// earlier one.
enum class SourceResult : int16_t {
  kNothing = 0,            // also every unit, and files skipped or unreadable
  kOpenConnection = 1,     // stops the scan
  kUntitledNotes = 2,      // client object met before any titled notes component
  kActiveDataSet = 3,      // an SClientDataSet left active
  kOnCreateNil = 6,        // stops the scan
  kOnCreateHandler = 7,    // stops the scan
  kCdsGnEmpreActive = 8,   // the company data set left active
};

class SourceValidator {
 public:
  SourceValidator();
  ~SourceValidator();

  // Checks one unit (".pas") or text form (".dfm") of the client program
  // ("Cliente") or of the server ("Servidor"). Warnings go to pSlMensaje; the
  // flags and offending object names accumulate in estado across the files
  // of one program. Never throws: a file that cannot be loaded or checked
  // adds two lines and keeps the answer reached. Messages name the file as
  // pStFileName spells it; en_disco, when given, is where it is read (the
  // same file in the letter case found on disk), and where findings are
  // placed. result_line, when given, receives the line (from 1) where the
  // answer was reached, 0 when unknown.
  SourceResult ValidarConexion(const std::string& pStFileName, const std::string& pStTipCarpeta,
                      TPqStringList& pSlMensaje, SourceCheckState& estado,
                      const std::string& en_disco = {}, int* result_line = nullptr) const;

 private:
  // A rule's pattern, compiled for both ways a text is matched (see
  // SourceText): as bytes, and as UTF-8.
  struct Pattern {
    explicit Pattern(std::string_view pattern);
    bool Search(std::string_view text, bool utf8) const {
      return (utf8 ? as_utf8 : as_bytes).SearchUtf8(text);
    }
    base::Regex as_bytes, as_utf8;
  };
  struct UnitFindings;
  struct FormScan;

  void CheckUnit(const SourceText& src, const std::string& name, const std::string& path,
                 const std::string& pStTipCarpeta, TPqStringList& pSlMensaje,
                 SourceCheckState& state) const;
  UnitFindings FindInUnit(const SourceText& src, bool client, bool server, bool find_preview) const;
  // result holds the answer reached, also when a failure ends the scan,
  // and result_at where in the text it was reached.
  void CheckForm(const SourceText& src, const std::string& name, const std::string& path,
                 const std::string& pStTipCarpeta, TPqStringList& pSlMensaje,
                 SourceCheckState& state, SourceResult& result, size_t& result_at) const;
  // One line of a form, as the scan judges every line; true ends the scan.
  // header: the line is known to open an object.
  bool CheckFormLine(std::string_view line, bool header, FormScan& scan) const;

  // Unit rules.
  Pattern FReDisenoComentado;
  Pattern FReRptPreview;
  Pattern FReDnmLibre;
  Pattern FReQuickReport;
  Pattern FReApplicationTag;
  Pattern FReValorEscrito;
  Pattern FReTodoQuemado;
  // Form rules.
  Pattern FReActivo;
  Pattern FReOnCreate;
  Pattern FRePreviewOptions;
  Pattern FReAllowEdit;

  // The words every unit rule needs, searched for in one pass over texts
  // matched as bytes: where a rule's word is missing, its pattern cannot
  // match. Client units and the others have rules of their own.
  WordFinder client_words_;
  WordFinder other_words_;
  // Form lines worth a look: object headers, and in an object of a checked
  // kind the lines holding a word some rule looks for. Every other line
  // leaves the scan as it was (see CheckForm).
  WordFinder header_words_;
  WordFinder checked_words_;
  // The export and report components a client form may hold.
  WordFinder component_words_;

  // The memory of the files read, lent to one file at a time: thousands of
  // files are read one after another.
  mutable std::mutex buffers_mutex_;
  struct ReadBuffers;
  mutable std::vector<std::unique_ptr<ReadBuffers>> free_buffers_;
};

}  // namespace paquel
