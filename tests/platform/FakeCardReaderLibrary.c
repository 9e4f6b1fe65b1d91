/* A card reader library for the loader tests: one reader on port 0 at 115200 baud,
   one card whose blocks hold what was last written to them. */
#include <string.h>

#define HANDLE 42

/* Each block holds 32 characters and a terminator. Static storage starts as zeros, so a zero first
   byte marks a block that was never filled. */
static char blocks[64][33];
static int beeps;

static int validBlock(long handle, int block)
{
    return handle == HANDLE && block >= 0 && block < 64;
}

long rf_init(int port, long baud)
{
    int b;
    /* Only unfilled blocks get the 32 '0' characters, so data written earlier outlives a second
       rf_init. The byte after them is still zero and ends the string. */
    for (b = 0; b < 64; ++b)
        if (!blocks[b][0])
            memset(blocks[b], '0', 32);
    return port == 0 && baud == 115200 ? HANDLE : 0;
}

int rf_get_status(long handle, char *status)
{
    if (handle != HANDLE)
        return 1;
    strcpy(status, "TEST READER 1.0");
    return 0;
}

int rf_load_key_hex(long handle, int mode, int sector, const char *key)
{
    return handle == HANDLE && mode == 0 && sector >= 0 && sector < 16 && strlen(key) == 12 ? 0 : 1;
}

int rf_card(long handle, int mode, unsigned int *serialNumber)
{
    if (handle != HANDLE || mode != 1)
        return 1;
    *serialNumber = 0xA1B2C3D4u;
    return 0;
}

int rf_authentication(long handle, int mode, int sector)
{
    return handle == HANDLE && mode == 0 && sector >= 0 && sector < 16 ? 0 : 1;
}

int rf_read_hex(long handle, int block, char *data)
{
    if (!validBlock(handle, block))
        return 1;
    /* Copies the terminator too, so the caller's buffer needs room for 33 characters. */
    memcpy(data, blocks[block], 33);
    return 0;
}

int rf_write_hex(long handle, int block, const char *data)
{
    /* With exactly 32 characters, the 33 bytes copied below end with the terminator. */
    if (!validBlock(handle, block) || strlen(data) != 32)
        return 1;
    memcpy(blocks[block], data, 33);
    return 0;
}

int rf_beep(long handle, int duration)
{
    if (handle != HANDLE || duration <= 0)
        return 1;
    ++beeps;
    return 0;
}

int rf_exit(long handle)
{
    return handle == HANDLE ? 0 : 1;
}

int test_beep_count(void)
{
    return beeps;
}
