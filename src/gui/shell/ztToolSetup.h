#pragma once
// Fills the table of calls across features (core/ztToolRegistry.h): every
// feature built into the program registers its tools here, once, before the
// first view is made.
void RegisterAllTools();
