/* An ID-card reader library for the loader tests: a card always lies on the reader
   and reading it writes a 256-byte wz.txt into the current folder. */
#include <stdio.h>

int InitCommExt(void)
{
    return 1;
}

int Authenticate(void)
{
    return 1;
}

int Read_Content(int active)
{
    FILE *file;
    int i;
    if (active != 1)
        return 0;
    file = fopen("wz.txt", "wb");
    if (!file)
        return 0;
    for (i = 0; i < 128; ++i) {
        fputc('A', file);
        fputc(0, file);
    }
    fclose(file);
    return 1;
}

int CloseComm(void)
{
    return 1;
}
