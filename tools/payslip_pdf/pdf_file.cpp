/*
 * Writes all payslips into one PDF. Every page is laid out first, so the used-character tables are
 * complete before the fonts are subset. Objects then go through PdfWriter, which numbers them from
 * 1 and records each one's byte offset. After Encrypt is called, PdfWriter encrypts strings and
 * streams by object number. Font programs and the logo come from files the PDF helper library
 * writes into a TempFolder, and StreamFile copies them in. Output goes to "<out>.partial", which
 * is renamed only after the trailer is flushed and removed on any exception.
 */
#include "tools/payslip_pdf/pdf_file.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <system_error>

#include "pdfhelp/scrivel.h"
#include "tools/payslip_pdf/payslip_page.h"
#include "tools/payslip_pdf/text_measure.h"

namespace tavinor::payslip_pdf {
namespace {

namespace fs = std::filesystem;

// The same value feeds computeKeys and the /P entry of the encryption dictionary, and the two must
// agree.
constexpr int kPermissions = -60;  // printing allowed; changing, copying and notes not

// A folder for the library's intermediate files, removed at the end.
class TempFolder {
 public:
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so path_ is set only
  // once the folder exists.
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "payslip-pdf-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  // Removes the folder together with every library file in it. Errors are ignored because a
  // destructor must not throw.
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  fs::path operator/(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Object numbers come from Reserve in increasing order, starting at 1. Trailer writes an xref
// entry for every reserved number and looks each one up with offsets_.at. A number that was
// reserved but never passed to Begin therefore makes Trailer throw std::out_of_range.
class PdfWriter {
 public:
  PdfWriter(std::ostream& out, const TempFolder& temp) : out_(out), temp_(temp) {}

  int Reserve() { return next_++; }
  // Only the first 5 bytes of key are copied. Strings and streams written before this call stay
  // unencrypted.
  void Encrypt(const unsigned char* key) {
    encrypt_ = true;
    std::copy(key, key + 5, key_.begin());
  }

  void Begin(int object) {
    offsets_[object] = static_cast<long>(out_.tellp());
    out_ << object << " 0 obj\n";
  }
  void End() { out_ << "endobj\n"; }
  void Object(int object, const std::string& body) {
    Begin(object);
    out_ << body << "\n";
    End();
  }
  // A text string as a hex string, encrypted for its object when needed.
  void String(int object, std::string text) {
    // text is taken by value so it can be encrypted in place. The key is mixed with this object
    // number and generation 0, so the string must sit inside that object.
    if (encrypt_) EncryptBytes(text, object);
    static const char* const kHex = "0123456789ABCDEF";
    out_ << '<';
    for (unsigned char c : text) out_ << kHex[c >> 4] << kHex[c & 15];
    out_ << '>';
  }
  // data.size() is read after encryption, so /Length counts the bytes that are actually written.
  void Stream(int object, const std::string& dictionary_tail, std::string data) {
    if (encrypt_) EncryptBytes(data, object);
    Begin(object);
    out_ << "<< /Length " << data.size() << dictionary_tail << " >>\nstream\n" << data << "\nendstream\n";
    End();
  }
  // A stream the library wrote to a file (the rest of the dictionary,
  // "stream", the data), after `head` (the start of the dictionary).
  void StreamFile(int object, const std::string& head, const fs::path& file) {
    fs::path source = file;
    // Each encrypted copy goes to the same temporary name and is overwritten by the next call.
    const fs::path encrypted = temp_ / "encrypted.stream";
    if (encrypt_) {
      if (encryptFile(file.c_str(), encrypted.c_str(), object, 0, key_.data()) != 0) {
        throw std::runtime_error("cannot encrypt " + file.string());
      }
      source = encrypted;
    }
    std::ifstream in(source, std::ios::binary);
    // An empty or unreadable file is treated as an error rather than written as an empty stream.
    if (!in || in.peek() == std::ifstream::traits_type::eof()) throw std::runtime_error("cannot read " + source.string());
    Begin(object);
    out_ << head << in.rdbuf() << "\nendstream\n";
    End();
  }
  void Trailer(int root, int info, int encryption, const std::array<unsigned char, 16>& id) {
    // startxref must point at the "xref" keyword. Each entry is a ten-digit offset, generation
    // 00000 and "n"; for example, offset 1234 becomes "0000001234 00000 n ".
    const long xref = static_cast<long>(out_.tellp());
    out_ << "xref\n0 " << next_ << "\n0000000000 65535 f \n";
    for (int object = 1; object < next_; ++object) {
      char line[32];
      std::snprintf(line, sizeof line, "%010ld 00000 n \n", offsets_.at(object));
      out_ << line;
    }
    out_ << "trailer\n<< /Size " << next_ << " /Root " << root << " 0 R /Info " << info << " 0 R";
    if (encryption > 0) out_ << " /Encrypt " << encryption << " 0 R";
    std::string hex;
    for (unsigned char c : id) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02X", c);
      hex += pair;
    }
    // Both /ID halves are the same 16 bytes. This must be the id the encryption key was computed
    // from.
    out_ << " /ID [<" << hex << "> <" << hex << ">] >>\nstartxref\n" << xref << "\n%%EOF\n";
  }

 private:
  void EncryptBytes(std::string& bytes, int object) {
    encryptPDFContent(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), object, 0,
                      key_.data());
  }

  std::ostream& out_;
  const TempFolder& temp_;
  int next_ = 1;
  std::map<int, long> offsets_;
  bool encrypt_ = false;
  std::array<unsigned char, 5> key_{};
};

// Seeds a Mersenne Twister with the clock ticks and the process id, each cut to unsigned. Each of
// the 16 bytes is the low 8 bits of one draw.
std::array<unsigned char, 16> NewFileId() {
  std::seed_seq seed{static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()),
                     static_cast<unsigned>(getpid())};
  std::mt19937 random(seed);
  std::array<unsigned char, 16> id{};
  for (unsigned char& byte : id) byte = static_cast<unsigned char>(random());
  return id;
}

// The font's PDF name: the face without spaces, after a subset tag.
std::string BaseFont(const std::string& face, bool bold) {
  // Writes the subset tag, then the face without spaces, parentheses or slashes. "DejaVu Sans" in
  // bold becomes "SCRVAB+DejaVuSans,Bold".
  std::string name = bold ? "SCRVAB+" : "SCRVAA+";
  for (char c : face) {
    if (c != ' ' && c != '(' && c != ')' && c != '/') name += c;
  }
  return bold ? name + ",Bold" : name;
}

// Writes a simple TrueType font with its widths, descriptor and subset program.
void WriteFont(PdfWriter& pdf, const TempFolder& temp, const std::string& face, bool bold, const char* used,
               int font_object) {
  const int bold_flag = bold ? 1 : 0;
  int metrics[8] = {};
  if (getFParam("", face.c_str(), 72, bold_flag, 0, 1, metrics, used, 1252, "") != 0) {
    throw std::runtime_error("no metrics of font " + face);
  }
  // From selector 1's results, the code reads index 0 as the height, 2 as the ascent, and 3 and 4
  // as the first and last character code.
  const int height = metrics[0], ascent = metrics[2], first = metrics[3], last = metrics[4];
  // The range must fit in one byte, because text bytes are Windows-1252 codes and widths holds 256
  // entries.
  if (first < 0 || last < first || last > 255) throw std::runtime_error("odd character range in font " + face);
  std::vector<int> widths(256, 0);
  if (getFParam("", face.c_str(), 72, bold_flag, 0, 0, widths.data(), used, 1252, "") != 0) {
    throw std::runtime_error("no widths of font " + face);
  }
  int ignored[8] = {};
  const int flags = getFParam("", face.c_str(), 72, bold_flag, 0, 7, ignored, used, 1252, "");
  const fs::path stream = temp / "font.stream", subset = temp / "subset.ttf";
  // Writes the subset program as a stream file in the temp folder and returns its length, or a
  // negative error.
  const int length = getFParam(stream.c_str(), face.c_str(), 72, bold_flag, 0, 8, ignored, used, 1252, subset.c_str());
  if (length < 0) throw std::runtime_error("cannot embed font " + face + " (error " + std::to_string(length) + ")");

  const int widths_object = pdf.Reserve(), descriptor = pdf.Reserve(), program = pdf.Reserve(),
            program_length = pdf.Reserve();
  const std::string name = BaseFont(face, bold);
  pdf.Object(font_object, "<< /Type /Font /Subtype /TrueType /BaseFont /" + name + " /FirstChar " +
                              std::to_string(first) + " /LastChar " + std::to_string(last) + " /Widths " +
                              std::to_string(widths_object) + " 0 R /Encoding /WinAnsiEncoding /FontDescriptor " +
                              std::to_string(descriptor) + " 0 R >>");
  std::string list = "[";
  // widths is read from index 0 for code first, 16 entries to a line. For codes 32 to 255, that is
  // 224 numbers.
  for (int c = first; c <= last; ++c) list += ((c - first) % 16 ? " " : "\n") + std::to_string(widths[static_cast<size_t>(c - first)]);
  pdf.Object(widths_object, list + "]");
  // Example: a height of 1165 and an ascent of 928 give a descent of −237. /CapHeight is 7/10 of
  // the ascent, 649 here.
  const int descent = ascent - height;
  pdf.Object(descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + std::to_string(flags) +
                             " /FontBBox [-600 " + std::to_string(descent) + " 2000 " + std::to_string(ascent) +
                             "] /ItalicAngle 0 /Ascent " + std::to_string(ascent) + " /Descent " +
                             std::to_string(descent) + " /CapHeight " + std::to_string(ascent * 7 / 10) +
                             " /StemV " + (bold ? "140" : "80") + " /FontFile2 " + std::to_string(program) +
                             " 0 R >>");
  // /Length points at program_length, which is written after the stream with the length the
  // library returned.
  pdf.StreamFile(program, "<< /Length " + std::to_string(program_length) + " 0 R\n", stream);
  pdf.Object(program_length, std::to_string(length));
}

}  // namespace

void WritePayslipPdf(const std::vector<Payslip>& payslips, const PdfOptions& options, const fs::path& out) {
  // Fails before any temporary folder or output file exists.
  if (fontsub(options.face.c_str()) != 0) throw std::runtime_error("font " + options.face + " cannot be realised");
  TempFolder temp;

  // The image first: its size places it on the pages.
  unsigned short logo_width = 0, logo_height = 0;
  const fs::path logo_stream = temp / "logo.stream";
  int logo_length = 0;
  const bool has_logo = !options.logo.empty();

  // The pages before the fonts, so that the subsets hold every character shown.
  const TextMeasure measure(options.face);
  UsedCharacters used;
  std::vector<std::string> contents;
  {
    if (has_logo) {
      // Called with an empty output path, it is used here only for the pixel size, which the
      // layout needs before the stream is made.
      const int probe = dobmp(options.logo.c_str(), "", 0, &logo_width, &logo_height, 0, 0, "");
      if (probe < 0) throw std::runtime_error("cannot read the logo " + options.logo.string());
    }
    for (const Payslip& slip : payslips) {
      // Each page marks its characters in used, so the WriteFont calls must come after this loop.
      contents.push_back(PageContent(slip, measure, LogoSize{logo_width, logo_height}, used));
    }
  }

  // The partial file lives beside out, so the final rename stays within one directory.
  const fs::path partial = out.string() + ".partial";
  try {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot create " + partial.string());
    PdfWriter pdf(file, temp);
    // Fixed numbers come first: catalog 1, pages 2, info 3, fonts 4 and 5, and with a logo 6 plus
    // its length object 7. Page and content pairs follow.
    const int catalog = pdf.Reserve(), pages = pdf.Reserve(), info = pdf.Reserve(), regular = pdf.Reserve(),
              bold = pdf.Reserve();
    const int logo = has_logo ? pdf.Reserve() : 0, logo_length_object = has_logo ? pdf.Reserve() : 0;
    // The same id goes to computeKeys and to the trailer's /ID; the key depends on it.
    std::array<unsigned char, 16> id = options.file_id ? *options.file_id : NewFileId();
    unsigned char o[32], u[32], key[5];
    const bool encrypted = options.user_password || options.owner_password;
    if (encrypted) {
      computeKeys(options.owner_password.value_or("").c_str(), options.user_password.value_or("").c_str(),
                  kPermissions, id.data(), o, u, key);
    }
    if (has_logo) {
      // This second call writes the stream file and is given the reserved object number that will
      // hold its length.
      logo_length = dobmp(options.logo.c_str(), logo_stream.c_str(), logo_length_object, &logo_width, &logo_height,
                          0, 0, "");
      if (logo_length < 0) {
        throw std::runtime_error("cannot read the logo " + options.logo.string() + " (error " +
                                 std::to_string(logo_length) + ")");
      }
    }

    // Writes the PDF 1.4 header, then a comment line of bytes above 127, the usual sign to tools
    // that the file is binary.
    file << "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Switched on after the header and before any object, so page contents, fonts, the logo and
    // info strings are all encrypted. The encryption dictionary goes through Object, which never
    // encrypts.
    if (encrypted) pdf.Encrypt(key);
    std::string kids;
    std::vector<int> page_objects;
    for (size_t i = 0; i < contents.size(); ++i) {
      const int page = pdf.Reserve(), content = pdf.Reserve();
      page_objects.push_back(page);
      kids += std::to_string(page) + " 0 R ";
      std::string resources = "/Font << /F1 " + std::to_string(regular) + " 0 R /F2 " + std::to_string(bold) + " 0 R >>";
      if (has_logo) resources += " /XObject << /Logo " + std::to_string(logo) + " 0 R >>";
      pdf.Object(page, "<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 595 842] /Contents " +
                           std::to_string(content) + " 0 R /Resources << " + resources + " >> >>");
      pdf.Stream(content, "", contents[i]);
    }
    pdf.Object(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
    // The catalog and the page tree are written after the pages but keep their early numbers. The
    // xref follows object numbers, not file order.
    pdf.Object(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>");
    WriteFont(pdf, temp, options.face, false, used.regular.data(), regular);
    WriteFont(pdf, temp, options.face, true, used.bold.data(), bold);
    if (has_logo) {
      pdf.StreamFile(logo, "", logo_stream);
      pdf.Object(logo_length_object, std::to_string(logo_length));
    }
    pdf.Begin(info);
    file << "<< /Title ";
    // With one payslip the title names the employee and period. With several, it uses the first
    // payslip's period.
    pdf.String(info, payslips.size() == 1 ? "Loonstrook " + payslips[0].employee + ", " + payslips[0].period
                                          : "Loonstroken " + payslips[0].period);
    file << " /Creator ";
    pdf.String(info, "payslip_pdf");
    file << " >>\n";
    pdf.End();
    int encryption = 0;
    if (encrypted) {
      // Reserved last, so it has the highest number and /Size covers it.
      encryption = pdf.Reserve();
      std::string dictionary = "<< /Filter /Standard /V 1 /R 2 /O <";
      char pair[3];
      for (unsigned char c : o) dictionary += (std::snprintf(pair, sizeof pair, "%02X", c), pair);
      dictionary += "> /U <";
      for (unsigned char c : u) dictionary += (std::snprintf(pair, sizeof pair, "%02X", c), pair);
      dictionary += "> /P " + std::to_string(kPermissions) + " >>";
      pdf.Object(encryption, dictionary);
    }
    pdf.Trailer(catalog, info, encryption, id);
    // The flush and the stream check catch write errors before the rename. The file closes when
    // the try block ends.
    file.flush();
    if (!file) throw std::runtime_error("cannot write " + partial.string());
  } catch (...) {
    // Any failure, from this code or from the library, removes the partial file and rethrows the
    // same exception.
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw;
  }
  std::error_code error;
  // The rename replaces an existing out. On failure the partial file is removed, and a plain
  // runtime_error takes the place of the system error.
  fs::rename(partial, out, error);
  if (error) {
    fs::remove(partial, error);
    throw std::runtime_error("cannot write " + out.string());
  }
}

}  // namespace tavinor::payslip_pdf
