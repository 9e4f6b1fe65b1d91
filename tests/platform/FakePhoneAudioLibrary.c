/* A phone audio library for the loader tests: it keeps what it was told so the test
   can read it back. */
#include <string.h>

static char device_name[64];
static char record_file[512];
static int volume_in, volume_out;
static long long stopped;

void InitPhoneAudModule(long long window)
{
    (void)window;
}

void PhoneSetDeviceProp(const char *name)
{
    /* At most 63 bytes are copied, so the last byte of the static buffer stays zero. For a shorter
       name strncpy pads with zeros, which leaves nothing of a longer earlier one. */
    strncpy(device_name, name, sizeof device_name - 1);
}

void PhoneSetCurInputDevice(int device)
{
    (void)device;
}

void PhoneSetCurOutputDevice(int device)
{
    (void)device;
}

void SetPhoneVolume(int in, int out)
{
    volume_in = in;
    volume_out = out;
}

long long PhoneRecordFile(const char *file, int rate, int channels, int flags, int *error_code)
{
    (void)rate;
    (void)channels;
    (void)flags;
    strncpy(record_file, file, sizeof record_file - 1);
    *error_code = 5;
    return 77;
}

void PhoneStopPlay(long long handle)
{
    (void)handle;
}

void PhoneStopRecord(long long handle)
{
    stopped = handle;
}

const char *test_device_name(void)
{
    return device_name;
}

const char *test_record_file(void)
{
    return record_file;
}

long long test_stopped(void)
{
    return stopped;
}

long long test_volume(void)
{
    /* Packs both volumes into one number: 3 in and 7 out give 300007. The two can be told apart
       while out stays within 0 to 99999. */
    return volume_in * 100000LL + volume_out;
}
