/*
 * Keeps the last error code of each thread and turns system error codes into English message
 * texts. The getter and the setter share one thread-local variable, while the text lookup is
 * separate: it reads a constant table and neither uses nor changes the last error. The texts are
 * string literals, so the caller may keep the pointer and must not free it.
 */
#include "platform/win/syserror.h"

namespace {

// Starts at 0 in each new thread, the code of success. A code set on one thread is not seen by
// another.
thread_local DWORD gdwDerniereErreur = 0;

struct stTexte {
    DWORD dwCode;
    const char16_t* psz;
};

// The codes the module's file and system layers set, in order.
constexpr stTexte kTextes[] = {
    {0, u"The operation completed successfully.\r\n"},
    {1, u"Incorrect function.\r\n"},
    {2, u"The system cannot find the file specified.\r\n"},
    {3, u"The system cannot find the path specified.\r\n"},
    {4, u"The system cannot open the file.\r\n"},
    {5, u"Access is denied.\r\n"},
    {6, u"The handle is invalid.\r\n"},
    {8, u"Not enough memory resources are available to process this command.\r\n"},
    {14, u"Not enough memory resources are available to complete this operation.\r\n"},
    {15, u"The system cannot find the drive specified.\r\n"},
    {19, u"The media is write protected.\r\n"},
    {21, u"The device is not ready.\r\n"},
    {25, u"The drive cannot locate a specific area or track on the disk.\r\n"},
    {29, u"The system cannot write to the specified device.\r\n"},
    {30, u"The system cannot read from the specified device.\r\n"},
    {32, u"The process cannot access the file because it is being used by another process.\r\n"},
    {33, u"The process cannot access the file because another process has locked a portion of the file.\r\n"},
    {38, u"Reached the end of the file.\r\n"},
    {39, u"The disk is full.\r\n"},
    {50, u"The request is not supported.\r\n"},
    {80, u"The file exists.\r\n"},
    {87, u"The parameter is incorrect.\r\n"},
    {112, u"There is not enough space on the disk.\r\n"},
    {123, u"The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {131, u"An attempt was made to move the file pointer before the beginning of the file.\r\n"},
    {145, u"The directory is not empty.\r\n"},
    {158, u"The segment is already unlocked.\r\n"},
    {162, u"A signal is already pending.\r\n"},
    {183, u"Cannot create a file when that file already exists.\r\n"},
    {206, u"The filename or extension is too long.\r\n"},
    {267, u"The directory name is invalid.\r\n"},
    {997, u"Overlapped I/O operation is in progress.\r\n"},
    {1117, u"The request could not be performed because of an I/O device error.\r\n"},
};

} // namespace

// Reading does not clear the code: it stays until the same thread sets another, 0 included.
DWORD GetLastError() { return gdwDerniereErreur; }
void SetLastError(DWORD dwCode) { gdwDerniereErreur = dwCode; }

// Scans from the start and stops at the first match, so a code should appear once in the table.
// Code 5 gives the "Access is denied." text; code 7, between the entries 6 and 8, has none and
// gives null.
const char16_t* pszTexteErreurSysteme(DWORD dwCode) {
    for (const stTexte& t : kTextes)
        if (t.dwCode == dwCode) return t.psz;
    return nullptr;
}
