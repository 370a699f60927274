// tarvedat: builds, lists and extracts the demo's data archive.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "commands.h"
#include "data/printable.h"
#include "data/program_end.h"

static void Usage() {
  std::fprintf(stderr,
               "usage: tarvedat build OUT.DAT FILE...\n"
               "       tarvedat list DAT\n"
               "       tarvedat extract DAT DIR [NAME...]\n"
               "       tarvedat sheet DAT OUT.png\n");
}

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage();
    return 2;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  // The demo's loaders end a run-time error (a damaged archive) by throwing
  // the demo's end; here it is the tool's message and status 1.
  try {
    if (command == "build") return BuildCommand(args);
    if (command == "list") return ListCommand(args);
    if (command == "extract") return ExtractCommand(args);
    if (command == "sheet") return SheetCommand(args);
  } catch (const DemoEnd& end) {
    std::fprintf(stderr, "tarvedat: %s\n",
                 end.runtimeReport.empty() ? "the archive could not be read" : Printable(end.runtimeReport).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvedat: %s\n", Printable(e.what()).c_str());
    return 1;
  }
  if (command == "--help" || command == "help") {
    Usage();
    return 0;
  }
  std::fprintf(stderr, "tarvedat: unknown command '%s'\n", Printable(command).c_str());
  Usage();
  return 2;
}
