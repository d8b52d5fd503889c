#pragma once
// Fills the page tools' entries of the program's tool table (the HTML editor).
void RegisterPageToolsTools();
