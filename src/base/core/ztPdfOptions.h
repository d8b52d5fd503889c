#pragma once
// How a report is laid out on paper. Named fields: the orientation and the
// scale can't be swapped in a call.
struct TPdfOptions
{
    bool Landscape = false;
    // -1 shrinks wide content to the paper width; any other value is the
    // fixed scale.
    float Scale = -1;
};
