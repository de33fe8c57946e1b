// The velmora program. Everything it does is the toolkit's ToolMain (tools/tool_main.cpp),
// which the tests also run in their own process.
#include "tools/tool_command.h"

int main(int argc, char** argv) { return velmora::tool::ToolMain(argc, argv); }
