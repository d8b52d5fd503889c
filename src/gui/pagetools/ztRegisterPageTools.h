#pragma once
// Fills the page tools' entries of the program's tool table (the HTML editor, the
// SEO analyzer's single-page analysis and its crawled pages).
void RegisterPageToolsTools();
