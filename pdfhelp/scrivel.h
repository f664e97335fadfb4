/*
 * Scrivel: helper routines for a program that writes PDF files itself.
 *
 * Strings are NUL-terminated Windows-1252 bytes. Buffers are owned by the
 * caller. Every routine returns a 32-bit int; failures are negative codes.
 * No routine keeps state between calls, and none raises an exception or
 * signal to the caller. Sizes and request types use their low 16 bits where
 * noted.
 */
#ifndef SCRIVEL_H
#define SCRIVEL_H

#if defined(__GNUC__)
#define SCRIVEL_API __attribute__((visibility("default")))
#else
#define SCRIVEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library version: 81. */
SCRIVEL_API int getVersion(void);

/* A measurement of the screen: 1 and 2 the physical offsets, 3 and 4 the
 * physical width and height less the offset, corrected by the size in
 * thousandths of an inch, 5 the screen width in thousandths of an inch;
 * 0 for any other value. Also exported as "?getPar@@YAHH@Z". */
SCRIVEL_API int getPar(int which);

/* Writes the Base64 text of inPath to outPath in 72-character lines ended by
 * CR LF. A file that cannot be opened is reported on standard error; the
 * result is 0 then too. -1 when reading or writing fails half way. */
SCRIVEL_API int base64(const char *inPath, const char *outPath);

/* Escapes text for a PDF literal string into dst (no parentheses, no NUL);
 * returns the number of bytes written. A CR becomes lineBreak and an LF
 * nothing, unless lineBreak is empty (then \r and \n). dst must hold twice
 * the text's length, more when lineBreak is longer than two bytes. When
 * used[0] is not NUL, used[c] := '!' for every byte c of the text. */
SCRIVEL_API int mkPDFString(const char *text, const char *lineBreak, char *dst, char *used);

/* Writes an image XObject (dictionary and stream data) for a Windows bitmap
 * (1, 4, 8 or 24 bits) or a JPEG file to outPath, and returns the stream
 * data's length. With an empty outPath only width and height are read (0).
 * Errors: -1 unknown or malformed image, -30/-31/-32/-33 compressor start,
 * end, step and final step, -500 files cannot be opened; on any error no
 * output file is left. */
SCRIVEL_API int dobmp(const char *imagePath, const char *outPath, int lengthObj, unsigned short *width,
                      unsigned short *height, int cmyk, int invert, const char *mask);

/* Measures text in a font and breaks it into lines no wider than maxWidth
 * (thousandths of an inch, low 16 bits). values[0..2] := height, external
 * leading, ascent; then per line three ints: first and last character
 * (1-based) and width. values must hold 3 + 3 x (lines) ints; at most
 * 3 + 3 x (length of text + 1) are ever written. Returns the number of
 * lines, or -1 when the font cannot be realised (as fontsub). */
SCRIVEL_API int ww(const char *text, const char *face, int size, int italic, int bold, int maxWidth,
                   int *values, int skipLeading);

/* The standard security handler, revision 2 (RC4, 40-bit key): computes the
 * 32-byte O and U values and the 5-byte file key from the passwords, the
 * permission flags p and the first 16 bytes of the file ID. An empty owner
 * password gives an owner value nobody can open. Returns 0. */
SCRIVEL_API int computeKeys(const char *ownerPw, const char *userPw, int p, const unsigned char *id16,
                            unsigned char *o32, unsigned char *u32, unsigned char *key5);

/* Encrypts (or decrypts) one string or stream of an object in place. Returns 0. */
SCRIVEL_API int encryptPDFContent(unsigned char *data, int length, int objectNumber, int generation,
                                  const unsigned char *key5);

/* Copies inPath to outPath through its first line that is exactly
 * "stream\n" and encrypts everything after it. Returns 0, also when a file
 * cannot be opened (nothing is written then); -1 when the input has no such
 * line (it is copied unchanged) or writing fails. */
SCRIVEL_API int encryptFile(const char *inPath, const char *outPath, int objectNumber, int generation,
                            const unsigned char *key5);

/* Font parameters by request type (low 16 bits), the font given by face,
 * size (points, low 16 bits), bold and italic:
 *   1  values[0..4] := height, external leading, ascent (thousandths of an
 *      inch per point of size / 72), first and last character code; 0
 *   7  4 for a symbol font, 32 otherwise
 *   8  writes the subset font program (glyphs of the bytes marked '!' in
 *      used; codePage 1250 or 1252) to subsetPath and its compressed stream
 *      tail to outPath; the compressed length
 *   9  the same for the whole font program
 *   other  values[i] := width of character first + i; 0
 * Errors: -1 font not realised, -30 compressor, -500 embedding forbidden,
 * -555 stream not ended, -666 no or malformed font data, or zlib's code. */
SCRIVEL_API int getFParam(const char *outPath, const char *face, int size, int bold, int italic, int type,
                          int *values, const char *used, int codePage, const char *subsetPath);

/* 0 when a font of the face can be realised, -1 otherwise: when no
 * installed font has that family name (nor the metric-compatible family
 * fontconfig puts in its place, such as Liberation Sans for Arial), no other
 * font stands in for it. */
SCRIVEL_API int fontsub(const char *face);

#ifdef __cplusplus
}
#endif

#endif /* SCRIVEL_H */
