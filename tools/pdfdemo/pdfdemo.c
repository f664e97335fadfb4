/*
 * pdfdemo: writes a one-page PDF payslip with libscrivel.so, the way a
 * PDF-writing host uses it: text in a subset TrueType font with its widths,
 * a line-broken paragraph, an image from a Windows bitmap and one from a
 * JPEG file, and optionally RC4-40 encryption with user and owner passwords.
 *
 * The options are in the help text below.
 */
#include <errno.h>
#include <getopt.h>
#include <iconv.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "pdfhelp/scrivel.h"

/* Objects have fixed numbers from 1 to 15, and offsets is indexed by them, so a new object needs
   room here. */
#define MAX_OBJECTS 32
#define PAGE_WIDTH 595
#define PAGE_HEIGHT 842
/* The same value goes to computeKeys and to the /P entry; the two must agree. */
#define PERMISSIONS (-60) /* printing allowed; changing, copying and notes not */

/* State shared by the writing helpers: the output file, each object's byte offset for the xref,
   and, once encrypt is set, the 5-byte key. */
typedef struct {
  FILE *out;
  long offsets[MAX_OBJECTS];
  int encrypt;
  unsigned char key[5];
  const char *tempDir;
} Pdf;

static const char helpText[] =
    "pdfdemo: writes a one-page sample payslip as a PDF with libscrivel.so, the way a\n"
    "PDF-writing host uses it: text in a subset TrueType font with its widths, a\n"
    "line-broken paragraph, an image from a Windows bitmap and one from a JPEG file,\n"
    "and optionally RC4-40 encryption with user and owner passwords.\n"
    "\n"
    "Usage: pdfdemo [OPTIONS] OUTPUT.pdf\n"
    "\n"
    "Options:\n"
    "  --face NAME          font face (default \"DejaVu Sans\"; UTF-8)\n"
    "  --bmp FILE           bitmap image (default: a generated 24-bit logo)\n"
    "  --jpeg FILE          JPEG image (none by default)\n"
    "  --user PASSWORD      encrypt; the password that opens the document\n"
    "  --owner PASSWORD     encrypt; the password for full rights\n"
    "  --id HEX32           the file identifier (default from time and process)\n"
    "  --text TEXT          the paragraph (UTF-8, as the terminal gives it)\n"
    "  --version            print the version and exit\n"
    "  -h, --help           print this help and exit\n"
    "\n"
    "The library takes Windows-1252, so the face and the text are converted; a\n"
    "character Windows-1252 does not hold is refused, not replaced. Real payslips\n"
    "from kalvor's results are written by payslip_pdf.\n"
    "Exit status 0 on success, 1 when the PDF cannot be written, 2 on bad usage.\n";

/* A bad command line: one line saying why, and where help is. */
static int usage(const char *format, ...) {
  /* Returns 2, the bad-usage status from the help text, so callers can write return usage(...). */
  va_list args;
  va_start(args, format);
  fputs("pdfdemo: ", stderr);
  vfprintf(stderr, format, args);
  fputs("\nTry 'pdfdemo --help'.\n", stderr);
  va_end(args);
  return 2;
}

/* The runtime counterpart of usage: it prints one message line and returns status 1. */
static int fail(const char *format, ...) {
  va_list args;
  va_start(args, format);
  fputs("pdfdemo: ", stderr);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
  return 1;
}

/* The status once help or version went to standard output: 1 when it could
 * not all be written (a full disk, a reader gone). */
static int outputStatus(void) {
  /* errno is cleared first, so a failed flush that sets no errno reports a plain "write error". */
  errno = 0;
  if (fflush(stdout) == 0 && !ferror(stdout)) return 0;
  return fail("cannot write to standard output: %s", errno != 0 ? strerror(errno) : "write error");
}

static void beginObject(Pdf *pdf, int number) {
  /* The ftell position just before "N 0 obj" is the offset the xref table lists. */
  pdf->offsets[number] = ftell(pdf->out);
  fprintf(pdf->out, "%d 0 obj\n", number);
}

static void endObject(Pdf *pdf) { fputs("endobj\n", pdf->out); }

/* A text string as a hex string, encrypted for its object when needed. */
static void writeString(Pdf *pdf, int object, const char *text) {
  /* The text is copied into a scratch buffer so the caller's text stays unchanged when encrypted.
     The string is keyed to its object number and generation 0. */
  size_t length = strlen(text);
  unsigned char *bytes = malloc(length + 1);
  size_t i;
  memcpy(bytes, text, length);
  if (pdf->encrypt) encryptPDFContent(bytes, (int)length, object, 0, pdf->key);
  fputc('<', pdf->out);
  for (i = 0; i < length; ++i) fprintf(pdf->out, "%02X", bytes[i]);
  fputc('>', pdf->out);
  free(bytes);
}

/* Appends a file that the library wrote (dictionary tail, "stream\n", data),
 * encrypted for its object when needed, and closes the stream. */
static int appendStreamFile(Pdf *pdf, int object, const char *path) {
  /* The encrypted copy is written beside the original as path plus ".enc". It is copied in blocks
     of 4096 bytes and removed afterwards. */
  char encrypted[4096];
  const char *source = path;
  char block[4096];
  size_t got;
  FILE *in;
  if (pdf->encrypt) {
    snprintf(encrypted, sizeof encrypted, "%s.enc", path);
    if (encryptFile(path, encrypted, object, 0, pdf->key) != 0) return fail("cannot encrypt %s", path);
    source = encrypted;
  }
  in = fopen(source, "rb");
  if (in == NULL) return fail("cannot read %s", source);
  while ((got = fread(block, 1, sizeof block, in)) > 0) fwrite(block, 1, got, pdf->out);
  fclose(in);
  /* Only closes the stream; the caller ends the object. */
  fputs("\nendstream\n", pdf->out);
  if (pdf->encrypt) remove(encrypted);
  return 0;
}

/* Writes an indirect length object, for streams whose dictionary refers to their length by object
   number. */
static void writeLengthObject(Pdf *pdf, int number, int length) {
  beginObject(pdf, number);
  fprintf(pdf->out, "%d\n", length);
  endObject(pdf);
}

/* A 24-bit bottom-up bitmap: a blue-to-green gradient with a white band. */
static int writeLogo(const char *path) {
  /* Rows of a 24-bit bitmap are padded to 4 bytes. 120 × 3 = 360 is already a multiple of 4, so
     rowSize is 360. */
  const int width = 120, height = 40, rowSize = (width * 3 + 3) / 4 * 4;
  unsigned char header[54] = {'B', 'M'};
  int x, y;
  FILE *out = fopen(path, "wb");
  if (out == NULL) return fail("cannot create %s", path);
/* Stores a 32-bit value, little-endian, into the header at the given offset. */
#define PUT32(at, v)                                                                            \
  do {                                                                                          \
    header[at] = (unsigned char)(v);                                                            \
    header[(at) + 1] = (unsigned char)((v) >> 8);                                               \
    header[(at) + 2] = (unsigned char)((v) >> 16);                                              \
    header[(at) + 3] = (unsigned char)((v) >> 24);                                              \
  } while (0)
  /* The file size is 54 + 360 × 40 = 14454. The pixel data starts after the 54-byte header,
     followed in the header by a 40-byte info header size, then width and height. */
  PUT32(2, 54 + rowSize * height);
  PUT32(10, 54);
  PUT32(14, 40);
  PUT32(18, width);
  PUT32(22, height);
  /* One plane and 24 bits a pixel. The other fields stay zero, which means no compression. */
  header[26] = 1;
  header[28] = 24;
#undef PUT32
  fwrite(header, 1, sizeof header, out);
  for (y = 0; y < height; ++y) {
    unsigned char row[3 * 120 + 4] = {0};
    for (x = 0; x < width; ++x) {
      /* Rows are stored bottom-up, so rows 16 to 23, counted from the bottom, form the white band. */
      int band = y >= 16 && y < 24;
      /* Bytes go in the order blue, green, red. Across the 120 columns, blue falls from 255 to 17
         and green rises from 0 to 238. */
      row[x * 3] = band ? 255 : (unsigned char)(255 - x * 2);     /* blue */
      row[x * 3 + 1] = band ? 255 : (unsigned char)(x * 2);       /* green */
      row[x * 3 + 2] = band ? 255 : 40;                           /* red */
    }
    fwrite(row, 1, (size_t)rowSize, out);
  }
  /* fclose's result catches a write that failed late. */
  return fclose(out) == 0 ? 0 : fail("cannot write %s", path);
}

/* Needs exactly 32 characters, read two at a time as one byte each. Returns 1 on success and 0
   otherwise. */
static int parseId(const char *hex, unsigned char *id) {
  int i;
  if (strlen(hex) != 32) return 0;
  for (i = 0; i < 16; ++i) {
    unsigned int byte;
    if (sscanf(hex + 2 * i, "%2x", &byte) != 1) return 0;
    id[i] = (unsigned char)byte;
  }
  return 1;
}

static void defaultId(unsigned char *id) {
  /* The time and the process id are mixed into the seed. Each step is a linear congruential
     update, and the bits from 33 upward give one byte. */
  unsigned long seed = (unsigned long)time(NULL) ^ ((unsigned long)getpid() << 16);
  int i;
  for (i = 0; i < 16; ++i) {
    seed = seed * 6364136223846793005UL + 1442695040888963407UL;
    id[i] = (unsigned char)(seed >> 33);
  }
}

/* Converts UTF-8 text to Windows-1252 into out (size bytes, NUL-terminated).
 * 0 on success; otherwise a message names the option. */
static int toWindows1252(const char *option, const char *text, char *out, size_t size) {
  /* The converter is opened on each call and closed before the result is checked. */
  iconv_t cd = iconv_open("WINDOWS-1252", "UTF-8");
  char *in = (char *)text;
  /* outLeft stops one byte short of size, leaving room for the terminating NUL. */
  size_t inLeft = strlen(text), outLeft = size - 1;
  char *at = out;
  size_t converted;
  if (cd == (iconv_t)-1) return fail("cannot convert %s from UTF-8 to Windows-1252", option);
  converted = iconv(cd, &in, &inLeft, &at, &outLeft);
  iconv_close(cd);
  if (converted == (size_t)-1) {
    /* E2BIG means out ran out of room. Any other failure reports the 1-based input byte where
       conversion stopped. */
    if (errno == E2BIG) return fail("%s is too long", option);
    return fail("%s holds a character that Windows-1252 does not have, or is not UTF-8 (at byte %d)", option,
                (int)(in - text) + 1);
  }
  *at = '\0';
  return 0;
}

/* Appends "(escaped text) Tj" for the text to the content buffer. */
static void showText(char *content, size_t *used, const char *text, char *usedChars) {
  char escaped[2048];
  int n;
  /* Text over 1000 bytes is dropped without output. */
  if (strlen(text) > 1000) return;
  /* mkPDFString writes the escaped bytes and marks each one in usedChars. A negative result also
     drops the text. The Tj shows the string at the current text position, which the caller sets
     with Td. */
  n = mkPDFString(text, "", escaped, usedChars);
  if (n < 0) return;
  *used += (size_t)sprintf(content + *used, "(");
  memcpy(content + *used, escaped, (size_t)n);
  *used += (size_t)n;
  *used += (size_t)sprintf(content + *used, ") Tj\n");
}

/* Runs in this order: parse the options, convert the face and text to Windows-1252, then build the
   page content, which fills usedChars. It then fetches font data for exactly those characters and
   writes the image streams. Last come objects 1 to 15, with fixed numbers, and the xref. */
int main(int argc, char **argv) {
  const char *face = "DejaVu Sans", *bmpPath = NULL, *jpegPath = NULL, *userPw = NULL, *ownerPw = NULL;
  const char *outPath = NULL;
  const char *paragraph =
      "Dit is een voorbeeld van een loonstrook, gemaakt met Scrivel: de tekst staat in een ingebedde "
      "deelverzameling van het lettertype, de regels zijn afgebroken op de breedte van de kolom en de "
      "afbeeldingen komen uit een bitmap en een JPEG-bestand.";
  unsigned char id[16];
  int haveId = 0, i;
  Pdf pdf = {0};
  /* mkdtemp turns the XXXXXX into a unique name and creates the folder. */
  char temp[] = "/tmp/pdfdemo-XXXXXX";
  char path[4200], fontStream[4200], subsetPath[4200], bmpStream[4200], jpegStream[4200], logoPath[4200];
  char usedChars[257];
  char faceText[1024], paragraphText[1001];
  /* lines holds ww's three header values plus three per line, for up to 1024 lines. */
  int widths[256], metrics[8], lines[3 + 3 * 1024];
  int firstChar, lastChar, flags, fontLength, bmpLength, jpegLength = 0, lineCount;
  unsigned short bmpW, bmpH, jpegW = 0, jpegH = 0;
  unsigned char o[32], u[32];
  char *content;
  size_t contentLength = 0;
  long xref;
  int objectCount;

  {
    /* Values from 256 up cannot clash with short option characters. */
    enum { FACE = 256, BMP, JPEG, USER, OWNER, ID, TEXT, VERSION };
    static const struct option options[] = {
        {"face", required_argument, NULL, FACE}, {"bmp", required_argument, NULL, BMP},
        {"jpeg", required_argument, NULL, JPEG}, {"user", required_argument, NULL, USER},
        {"owner", required_argument, NULL, OWNER}, {"id", required_argument, NULL, ID},
        {"text", required_argument, NULL, TEXT}, {"version", no_argument, NULL, VERSION},
        {"help", no_argument, NULL, 'h'}, {NULL, 0, NULL, 0}};
    int option;
    opterr = 0; /* the messages are our own, one line each */
    /* The leading ':' in the option string makes getopt_long return ':' for a missing value
       instead of '?'. */
    while ((option = getopt_long(argc, argv, ":h", options, NULL)) != -1) {
      switch (option) {
        case FACE: face = optarg; break;
        case BMP: bmpPath = optarg; break;
        case JPEG: jpegPath = optarg; break;
        case USER: userPw = optarg; break;
        case OWNER: ownerPw = optarg; break;
        case TEXT: paragraph = optarg; break;
        case ID:
          if (!parseId(optarg, id)) return usage("--id needs 32 hexadecimal digits");
          haveId = 1;
          break;
        case VERSION: puts("pdfdemo " TAVINOR_VERSION); return outputStatus();
        case 'h': fputs(helpText, stdout); return outputStatus();
        case ':': return usage("option '%s' needs a value", argv[optind - 1]);
        default:
          /* An argument that starts with "--" is an unknown long option; otherwise optopt holds
             the short option character. */
          if (argv[optind - 1][1] == '-') return usage("unknown option '%s'", argv[optind - 1]);
          return usage("unknown option '-%c'", optopt);
      }
    }
    if (optind == argc) return usage("no output file given");
    /* Exactly one operand, the output path, is allowed; anything after it is refused. */
    if (optind + 1 < argc) return usage("unexpected argument '%s' (one output file)", argv[optind + 1]);
    outPath = argv[optind];
  }
  /* Both are converted before any file is made, and from then on face and paragraph point at the
     Windows-1252 copies. */
  if (toWindows1252("--face", face, faceText, sizeof faceText) != 0) return 1;
  if (toWindows1252("--text", paragraph, paragraphText, sizeof paragraphText) != 0) return 1;
  face = faceText;
  paragraph = paragraphText;
  if (!haveId) defaultId(id);
  if (mkdtemp(temp) == NULL) return fail("cannot make a temporary folder");
  pdf.tempDir = temp;
  snprintf(fontStream, sizeof fontStream, "%s/font.stream", temp);
  snprintf(subsetPath, sizeof subsetPath, "%s/subset.ttf", temp);
  snprintf(bmpStream, sizeof bmpStream, "%s/bmp.stream", temp);
  snprintf(jpegStream, sizeof jpegStream, "%s/jpeg.stream", temp);
  snprintf(logoPath, sizeof logoPath, "%s/logo.bmp", temp);
  /* Without --bmp, the generated logo is written into the temporary folder and used instead. */
  if (bmpPath == NULL) {
    if (writeLogo(logoPath) != 0) return 1;
    bmpPath = logoPath;
  }
  if (fontsub(face) != 0) return fail("font %s cannot be realised", face);

  /* The text first, so that the used-character table is complete. */
  memset(usedChars, ' ', 256);
  /* Every entry starts as ' ', meaning unused, and the 257th byte ends the table as a C string. */
  usedChars[256] = '\0';
  content = malloc(64 * 1024);
  if (content == NULL) return fail("out of memory");
  /* Image Im1 is scaled to 180 × 60 points at (60, 740). One text object follows, starting at (60,
     700) in 18 points. */
  contentLength += (size_t)sprintf(content, "q 180 0 0 60 60 740 cm /Im1 Do Q\n");
  contentLength += (size_t)sprintf(content + contentLength, "BT /F1 18 Tf 60 700 Td\n");
  showText(content, &contentLength, "Loonstrook december 2012", usedChars);
  /* Td moves relative to the last line start: −30 goes below the title, then each row is 16 points
     lower. */
  contentLength += (size_t)sprintf(content + contentLength, "/F1 11 Tf 0 -30 Td\n");
  {
    /* Spaces line up the amounts only roughly, since the font is proportional. The last row's \x80
       is the Windows-1252 euro byte. */
    static const char *const rows[] = {
        "Werknemer: J. de Vries (personeelsnummer 1042)",
        "Brutoloon                                   3.250,00",
        "Loonheffing                                  -812,45",
        "Nettoloon                                \x80 2.437,55",
    };
    size_t r;
    for (r = 0; r < sizeof rows / sizeof rows[0]; ++r) {
      showText(content, &contentLength, rows[r], usedChars);
      contentLength += (size_t)sprintf(content + contentLength, "0 -16 Td\n");
    }
  }
  /* The paragraph, broken at 4.5 inches (324 points) with the library. */
  lineCount = ww(paragraph, face, 11, 0, 0, 4500, lines, 1);
  /* The upper bound keeps the loop inside the 1024 line slots of lines. */
  if (lineCount < 0 || lineCount > 1000) return fail("cannot measure the paragraph");
  contentLength += (size_t)sprintf(content + contentLength, "0 -14 Td\n");
  for (i = 0; i < lineCount; ++i) {
    char line[1024];
    /* Character positions in paragraph are 1-based and inclusive. */
    int first = lines[3 + 3 * i], last = lines[4 + 3 * i];
    size_t length = last >= first ? (size_t)(last - first + 1) : 0;
    memcpy(line, paragraph + first - 1, length);
    line[length] = '\0';
    showText(content, &contentLength, line, usedChars);
    /* The step is header value 0 in thousandths of an inch plus one point. For example, 180 gives
       180 × 72 / 1000 = 12, so 13 points. */
    contentLength += (size_t)sprintf(content + contentLength, "0 -%d Td\n", lines[0] * 72 / 1000 + 1);
  }
  contentLength += (size_t)sprintf(content + contentLength, "ET\n");
  /* When given, the JPEG is drawn as Im2 at 160 × 120 points from (375, 420). */
  if (jpegPath != NULL) contentLength += (size_t)sprintf(content + contentLength, "q 160 0 0 120 375 420 cm /Im2 Do Q\n");

  /* Font metrics, widths, flag and subset program at 72 points (1/1000 em). */
  if (getFParam("", face, 72, 0, 0, 1, metrics, usedChars, 1252, "") != 0) return fail("no font metrics");
  /* Index 0 is read as the height, 2 as the ascent, and 3 and 4 as the character range. */
  firstChar = metrics[3];
  lastChar = metrics[4];
  /* A range that starts at 0 is refused as well. */
  if (firstChar <= 0 || lastChar < firstChar || lastChar > 255) return fail("odd character range");
  if (getFParam("", face, 72, 0, 0, 0, widths, usedChars, 1252, "") != 0) return fail("no font widths");
  /* metrics + 5 is scratch space for calls whose output is not read. */
  flags = getFParam("", face, 72, 0, 0, 7, metrics + 5, usedChars, 1252, "");
  /* Writes the subset program's stream file and returns its length, or a negative error. */
  fontLength = getFParam(fontStream, face, 72, 0, 0, 8, metrics + 5, usedChars, 1252, subsetPath);
  if (fontLength < 0) return fail("cannot embed the font (error %d)", fontLength);

  /* The object number passed is where the stream's length goes: 11 for the bitmap, 13 for the
     JPEG. */
  bmpLength = dobmp(bmpPath, bmpStream, 11, &bmpW, &bmpH, 0, 0, "");
  if (bmpLength < 0) return fail("cannot read the bitmap %s (error %d)", bmpPath, bmpLength);
  if (jpegPath != NULL) {
    jpegLength = dobmp(jpegPath, jpegStream, 13, &jpegW, &jpegH, 0, 0, "");
    if (jpegLength < 0) return fail("cannot read the JPEG %s (error %d)", jpegPath, jpegLength);
  }

  /* The file is opened only after all library work, so a failure before this point leaves no
     output file. */
  pdf.out = fopen(outPath, "wb");
  if (pdf.out == NULL) return fail("cannot create %s", outPath);
  if (userPw != NULL || ownerPw != NULL) {
    pdf.encrypt = 1;
    /* Absent passwords count as empty. The key depends on id, which the trailer writes as /ID. */
    computeKeys(ownerPw ? ownerPw : "", userPw ? userPw : "", PERMISSIONS, id, o, u, pdf.key);
  }
  fputs("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", pdf.out);

  beginObject(&pdf, 1);
  fputs("<< /Type /Catalog /Pages 2 0 R >>\n", pdf.out);
  endObject(&pdf);
  beginObject(&pdf, 2);
  fputs("<< /Type /Pages /Kids [3 0 R] /Count 1 >>\n", pdf.out);
  endObject(&pdf);
  beginObject(&pdf, 3);
  fprintf(pdf.out,
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 4 0 R\n"
          "   /Resources << /Font << /F1 5 0 R >> /XObject << /Im1 10 0 R%s >> >> >>\n",
          PAGE_WIDTH, PAGE_HEIGHT, jpegPath ? " /Im2 12 0 R" : "");
  endObject(&pdf);

  beginObject(&pdf, 4);
  /* The buffer is encrypted in place, after it is complete and before /Length is written. RC4
     leaves the length unchanged. */
  if (pdf.encrypt) encryptPDFContent((unsigned char *)content, (int)contentLength, 4, 0, pdf.key);
  fprintf(pdf.out, "<< /Length %d >>\nstream\n", (int)contentLength);
  fwrite(content, 1, contentLength, pdf.out);
  fputs("\nendstream\n", pdf.out);
  endObject(&pdf);
  free(content);

  beginObject(&pdf, 5);
  {
    char baseFont[64];
    size_t k = 0;
    const char *p;
    /* Spaces are dropped and at most 40 characters kept, so baseFont's 64 bytes never fill. */
    for (p = face; *p && k < 40; ++p)
      if (*p != ' ') baseFont[k++] = *p;
    baseFont[k] = '\0';
    fprintf(pdf.out,
            "<< /Type /Font /Subtype /TrueType /BaseFont /SCRVAA+%s /FirstChar %d /LastChar %d\n"
            "   /Widths 6 0 R /Encoding /WinAnsiEncoding /FontDescriptor 7 0 R >>\n",
            baseFont, firstChar, lastChar);
    endObject(&pdf);
    beginObject(&pdf, 6);
    fputc('[', pdf.out);
    /* widths[0] is the width of firstChar, 16 values to a line. */
    for (i = 0; i <= lastChar - firstChar; ++i) fprintf(pdf.out, "%s%d", i % 16 ? " " : "\n", widths[i]);
    fputs("]\n", pdf.out);
    endObject(&pdf);
    /* Asks selector 1 again right before the descriptor reads the height and the ascent. */
    getFParam("", face, 72, 0, 0, 1, metrics, usedChars, 1252, "");
    beginObject(&pdf, 7);
    /* Example: an ascent of 928 and a height of 1165 give a descent of −237 and a cap height of
       649. */
    fprintf(pdf.out,
            "<< /Type /FontDescriptor /FontName /SCRVAA+%s /Flags %d /FontBBox [-600 %d 2000 %d]\n"
            "   /ItalicAngle 0 /Ascent %d /Descent %d /CapHeight %d /StemV 80 /FontFile2 8 0 R >>\n",
            baseFont, flags, metrics[2] - metrics[0], metrics[2], metrics[2], metrics[2] - metrics[0],
            metrics[2] * 7 / 10);
    endObject(&pdf);
  }
  beginObject(&pdf, 8);
  /* The font stream refers to its length through object 9, which is written after it. */
  fputs("<< /Length 9 0 R\n", pdf.out);
  if (appendStreamFile(&pdf, 8, fontStream) != 0) return 1;
  endObject(&pdf);
  writeLengthObject(&pdf, 9, fontLength);

  beginObject(&pdf, 10);
  if (appendStreamFile(&pdf, 10, bmpStream) != 0) return 1;
  endObject(&pdf);
  writeLengthObject(&pdf, 11, bmpLength);
  if (jpegPath != NULL) {
    beginObject(&pdf, 12);
    if (appendStreamFile(&pdf, 12, jpegStream) != 0) return 1;
    endObject(&pdf);
    writeLengthObject(&pdf, 13, jpegLength);
  } else {
    /* Keep the numbering dense: free objects 12 and 13 hold nothing. */
    writeLengthObject(&pdf, 12, 0);
    writeLengthObject(&pdf, 13, 0);
  }
  /* When encryption is on, the info strings are encrypted with object number 14. */
  beginObject(&pdf, 14);
  fputs("<< /Title ", pdf.out);
  writeString(&pdf, 14, "Loonstrook december 2012");
  fputs(" /Producer ", pdf.out);
  writeString(&pdf, 14, "Scrivel pdfdemo");
  fputs(" >>\n", pdf.out);
  endObject(&pdf);
  objectCount = 15;
  if (pdf.encrypt) {
    /* The encryption dictionary itself is never encrypted. Its /O and /U are 32 bytes each,
       written in hex. */
    beginObject(&pdf, 15);
    fputs("<< /Filter /Standard /V 1 /R 2 /O <", pdf.out);
    for (i = 0; i < 32; ++i) fprintf(pdf.out, "%02X", o[i]);
    fputs("> /U <", pdf.out);
    for (i = 0; i < 32; ++i) fprintf(pdf.out, "%02X", u[i]);
    fprintf(pdf.out, "> /P %d >>\n", PERMISSIONS);
    endObject(&pdf);
    objectCount = 16;
  }

  xref = ftell(pdf.out);
  /* Object 0 heads the free list. /Size is 15, or 16 with the encryption object. */
  fprintf(pdf.out, "xref\n0 %d\n0000000000 65535 f \n", objectCount);
  for (i = 1; i < objectCount; ++i) fprintf(pdf.out, "%010ld 00000 n \n", pdf.offsets[i]);
  fprintf(pdf.out, "trailer\n<< /Size %d /Root 1 0 R /Info 14 0 R", objectCount);
  if (pdf.encrypt) fputs(" /Encrypt 15 0 R", pdf.out);
  fputs(" /ID [<", pdf.out);
  for (i = 0; i < 16; ++i) fprintf(pdf.out, "%02X", id[i]);
  fputs("> <", pdf.out);
  for (i = 0; i < 16; ++i) fprintf(pdf.out, "%02X", id[i]);
  /* "%%%%" prints "%%", giving the %%EOF marker. */
  fprintf(pdf.out, ">] >>\nstartxref\n%ld\n%%%%EOF\n", xref);
  /* fclose also reports write errors that surface late. */
  if (fclose(pdf.out) != 0) return fail("cannot write %s", outPath);

  /* Temporary files are removed only after a successful write. Removing a file that was never
     made, such as jpegStream without --jpeg, just fails quietly. */
  remove(fontStream);
  remove(subsetPath);
  remove(bmpStream);
  remove(jpegStream);
  remove(logoPath);
  snprintf(path, sizeof path, "%s", temp);
  rmdir(path);
  return 0;
}
