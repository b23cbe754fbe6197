// Ostrelmix: joins a left and a right picture into one.
#include "shell/CPastiqApp.h"

CPastiqApp theApp;

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
