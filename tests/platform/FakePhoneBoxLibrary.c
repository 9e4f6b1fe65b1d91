/* A phone-box device library for the loader tests: opening it reports the box present
   from a thread of its own, as a real box's reader thread would; the last command and
   its digits are kept for the test to read. */
#include <pthread.h>
#include <string.h>

typedef int (*post_message_fn)(long long window, int message, long long wparam, long long lparam);

static post_message_fn post;
static long long target;
static int last_command = -1;
static char last_data[64];
static int open_count;

static void *report_present(void *unused)
{
    (void)unused;
    post(target, 0x70B, 1, 0);
    post(target, 0x70B, 37, 4);
    return 0;
}

void InitWJUsb(int flags, long long window, post_message_fn poster)
{
    pthread_t thread;
    (void)flags;
    post = poster;
    target = window;
    ++open_count;
    if (pthread_create(&thread, 0, report_present, 0) == 0)
        pthread_join(thread, 0);
}

void EndWJUsb(void)
{
    --open_count;
}

void SendCmd(int command, int length, const char *data)
{
    last_command = command;
    last_data[0] = 0;
    if (data && length > 0 && length < (int)sizeof last_data) {
        memcpy(last_data, data, (size_t)length);
        last_data[length] = 0;
    }
}

int ReadCallId(char *buffer)
{
    static const char text[] = "0301090013800138000";
    memset(buffer, 0, 128);
    memcpy(buffer, text, sizeof text - 1);
    return (int)(sizeof text - 1);
}

int test_last_command(char *data)
{
    strcpy(data, last_data);
    return last_command;
}

int test_open_count(void)
{
    return open_count;
}
