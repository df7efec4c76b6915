// Entry of the desktop shell.
#include "platform/linux/application.h"

int main(int argc, char** argv) {
    return orvane::run_shell(argc, argv);
}
