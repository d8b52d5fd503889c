#pragma once
// Shrinks an HTML page by plain substitutions: shorter tags, fewer line
// breaks and blanks. Which substitutions apply is set process-wide.
#include <QString>

#include <array>
#include <atomic>

// Flag n of the code shrinker's options; crawler threads read them while a
// crawl runs. Flags 0 (short tags), 1 (blanks), 4 (blank lines), 5 (all line
// breaks) and 7 (blockquote to ul) act on the text. The page must still work:
// only bare opening tags are shortened, a closing tag only with its opening
// tag, a line break that alone parts two words leaves a blank, and the
// content of script, style, pre and textarea elements keeps its line breaks
// and blanks.
extern std::array<std::atomic<bool>, 8> HTMLCompressOptions;

QString CompressHTML(const QString &S);
