// The helper program in which the program parses a PDF it inspects: a fresh process, bounded in
// memory and time, started by PdfInspector::inspect.

#include "platform/imaging/PdfInspector.h"

int main(int argc, char **argv)
{
    return imaging::PdfInspector::serve(argc, argv);
}
