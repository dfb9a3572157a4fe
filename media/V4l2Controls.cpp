/*
 * Lists, reads and sets the controls of a video device through ioctl calls on one descriptor. Open
 * must succeed first, since it stores the descriptor the other calls use; without it List returns
 * an empty vector and Get and Set return false. The destructor closes the descriptor.
 */
#include "media/V4l2Controls.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int Request(int fd, unsigned long request, void* argument)
{
    int result;
    // A signal can interrupt the call before it finishes, so EINTR means try again; other errors
    // go back to the caller.
    do
        result = ioctl(fd, request, argument);
    while (result == -1 && errno == EINTR);
    return result;
}

QString TextOf(const __u8* text, size_t size)
{
    // The field has a fixed size, so the search for the terminator stops at its end.
    return QString::fromUtf8(reinterpret_cast<const char*>(text), qsizetype(strnlen(reinterpret_cast<const char*>(text), size)));
}

void ReadMenu(int fd, const v4l2_queryctrl& query, CAPTURECONTROL& control)
{
    for (int32_t index = query.minimum; index <= query.maximum && index >= 0; ++index) {
        v4l2_querymenu item = {};
        item.id = query.id;
        item.index = uint32_t(index);
        // Menus may have gaps: an index the driver rejects is skipped, and each entry keeps its
        // own index, so positions in Items can differ from the values to set.
        if (Request(fd, VIDIOC_QUERYMENU, &item) == 0)
            control.Items.emplace_back(index, TextOf(item.name, sizeof item.name));
    }
}

}  // namespace

CV4l2Controls::~CV4l2Controls()
{
    if (m_Fd >= 0)
        close(m_Fd);
}

bool CV4l2Controls::Open(const std::string& path)
{
    if (path.rfind("/dev/", 0) != 0)
        return false;
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info = {};
    // The type is checked on the open descriptor, not the path, so the node tested is the node
    // used.
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    m_Fd = fd;
    return true;
}

std::vector<CAPTURECONTROL> CV4l2Controls::List()
{
    std::vector<CAPTURECONTROL> controls;
    v4l2_queryctrl query = {};
    // With this flag the driver answers with the next control above the given id and writes that
    // control's id into the query; starting from 0 finds the first.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (m_Fd >= 0 && Request(m_Fd, VIDIOC_QUERYCTRL, &query) == 0) {
        const bool usable = !(query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY));
        CAPTURECONTROL control;
        control.Id = query.id;
        control.Name = TextOf(query.name, sizeof query.name);
        control.Minimum = query.minimum;
        control.Maximum = query.maximum;
        // A step of zero or less becomes 1, so users of the step never get zero.
        control.Step = query.step > 0 ? query.step : 1;
        control.Default = query.default_value;
        if (query.type == V4L2_CTRL_TYPE_INTEGER)
            control.Type = CAPTURE_CONTROL_INTEGER;
        else if (query.type == V4L2_CTRL_TYPE_BOOLEAN)
            control.Type = CAPTURE_CONTROL_BOOLEAN;
        else if (query.type == V4L2_CTRL_TYPE_MENU)
            control.Type = CAPTURE_CONTROL_MENU;
        else
            control.Type = 0;  // buttons, strings, class headings: not shown
        if (usable && control.Type == CAPTURE_CONTROL_MENU)
            ReadMenu(m_Fd, query, control);
        if (usable && control.Type != 0)
            controls.push_back(std::move(control));
        // The driver replaced the id with the plain one, so the flag must be set again or the same
        // control would be returned forever.
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return controls;
}

bool CV4l2Controls::Get(uint32_t id, int32_t& value)
{
    v4l2_control control = {};
    control.id = id;
    if (m_Fd < 0 || Request(m_Fd, VIDIOC_G_CTRL, &control) != 0)
        return false;
    value = control.value;
    return true;
}

bool CV4l2Controls::Set(uint32_t id, int32_t value)
{
    v4l2_control control = {};
    control.id = id;
    control.value = value;
    return m_Fd >= 0 && Request(m_Fd, VIDIOC_S_CTRL, &control) == 0;
}
