/*
 * Hands the process arguments to the application, whose exit code becomes the process's.
 */
#include "app/Tarnwick_0_5App.h"

int main(int argc, char *argv[])
{
    return Tarnwick_0_5App::main(argc, argv);
}
