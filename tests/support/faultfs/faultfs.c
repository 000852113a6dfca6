/*
 * A pass-through FUSE file system over a backing folder that answers chosen
 * calls wrongly, the way network volumes and some FUSE servers do: an error
 * after the change was made, an error without it, a full volume after some
 * bytes, a short read, no rename with flags.
 *
 *   tarnvell_faultfs BACKING MOUNTPOINT [--ready-fd=N] [fuse options]
 *
 * With --ready-fd it writes one byte to descriptor N once the mount is in
 * place, and closes it.
 *
 * The tests steer it through the file ".faultfs" at the root of the mount,
 * which no listing shows. Each line written there adds a rule:
 *
 *   OP ACTION [err=NAME] [name=LEAF] [skip=K] [times=N] [after=BYTES]
 *
 * OP      unlink rename rename2 link flush fsync write read getattr open
 *         create utimens truncate (rename2: a rename with flags, such as
 *         RENAME_NOREPLACE; rename: one without)
 * ACTION  fail   answer the error without doing anything
 *         late   do it, then answer the error
 *         short  (read) answer with half the bytes asked for, at least one
 *         coarse (utimens) keep the times in two-second steps, the even
 *                second at or before the one given, as FAT does, and
 *                answer success
 * err     EIO (default), ENOSPC, EINVAL, ENOSYS, EACCES, EPERM, EROFS, ENOENT
 * name    only calls whose path (or, for rename and link, either path) ends
 *         in this leaf
 * skip    let the first K matching calls through untouched
 * times   how many calls it hits (default 1; 0 for every one)
 * after   (write) let this many bytes through in all, then fail
 *
 * The line "clear" removes every rule and sets the count to 0. Reading the
 * file gives the number of calls answered wrongly since. The loop is single-threaded and the kernel
 * caches nothing (entry, attribute and negative timeouts 0), so every look
 * after a fault sees what is really there.
 */
#define FUSE_USE_VERSION 35
#define _GNU_SOURCE

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#define CONTROL "/.faultfs"
#define MAX_RULES 64

enum action { ACT_FAIL, ACT_LATE, ACT_SHORT, ACT_COARSE };

struct rule {
    char op[16];
    enum action action;
    int error;
    char name[256];
    long skip;
    long times; /* 0: every matching call */
    long long after;
    long long passed; /* bytes let through (write ... after=) */
    long hits;
};

static int backing = -1;
static struct rule rules[MAX_RULES];
static int ruleCount;
static long faultsAnswered;
static int readyFd = -1;
static char pendingLine[1024];
static size_t pendingLength;

/* The path relative to the backing folder. A file whose name is gone has no
 * path (and no file handle for some calls): it then reads as missing. */
static const char* rel(const char* path)
{
    if (path == NULL)
        return "\x01gone";
    return path[1] == '\0' ? "." : path + 1;
}

/* Calls on an open file whose name is gone come without a path. */
static int isControl(const char* path)
{
    return path != NULL && strcmp(path, CONTROL) == 0;
}

static int endsInLeaf(const char* path, const char* leaf)
{
    if (path == NULL)
        return 0;
    const char* slash = strrchr(path, '/');
    return strcmp(slash ? slash + 1 : path, leaf) == 0;
}

/* The rule that hits this call, or NULL. */
static struct rule* hit(const char* op, const char* path, const char* other)
{
    for (int i = 0; i < ruleCount; ++i) {
        struct rule* r = &rules[i];
        if (strcmp(r->op, op) != 0)
            continue;
        if (r->name[0] != '\0' && !endsInLeaf(path, r->name)
            && !(other != NULL && endsInLeaf(other, r->name)))
            continue;
        if (r->times != 0 && r->hits >= r->times)
            continue;
        if (r->after > 0)
            return r; /* counted by the write itself */
        if (r->skip > 0) {
            --r->skip;
            continue;
        }
        ++r->hits;
        ++faultsAnswered;
        return r;
    }
    return NULL;
}

static int errorNamed(const char* name)
{
    static const struct {
        const char* name;
        int value;
    } known[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EINVAL", EINVAL}, {"ENOSYS", ENOSYS},
                 {"EACCES", EACCES}, {"EPERM", EPERM},   {"EROFS", EROFS},   {"ENOENT", ENOENT}};
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i)
        if (strcmp(known[i].name, name) == 0)
            return known[i].value;
    return EIO;
}

static void addRule(char* line)
{
    if (strcmp(line, "clear") == 0) {
        ruleCount = 0;
        faultsAnswered = 0;
        return;
    }
    if (ruleCount == MAX_RULES)
        return;
    struct rule r;
    memset(&r, 0, sizeof r);
    r.error = EIO;
    r.times = 1;
    char* save = NULL;
    const char* op = strtok_r(line, " \t", &save);
    const char* action = strtok_r(NULL, " \t", &save);
    if (op == NULL || action == NULL)
        return;
    snprintf(r.op, sizeof r.op, "%s", op);
    r.action = strcmp(action, "late") == 0     ? ACT_LATE
               : strcmp(action, "short") == 0  ? ACT_SHORT
               : strcmp(action, "coarse") == 0 ? ACT_COARSE
                                               : ACT_FAIL;
    for (const char* word; (word = strtok_r(NULL, " \t", &save)) != NULL;) {
        if (strncmp(word, "err=", 4) == 0)
            r.error = errorNamed(word + 4);
        else if (strncmp(word, "name=", 5) == 0)
            snprintf(r.name, sizeof r.name, "%s", word + 5);
        else if (strncmp(word, "skip=", 5) == 0)
            r.skip = atol(word + 5);
        else if (strncmp(word, "times=", 6) == 0)
            r.times = atol(word + 6);
        else if (strncmp(word, "after=", 6) == 0)
            r.after = atoll(word + 6);
    }
    rules[ruleCount++] = r;
}

static int controlWrite(const char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            pendingLine[pendingLength] = '\0';
            addRule(pendingLine);
            pendingLength = 0;
        } else if (pendingLength + 1 < sizeof pendingLine) {
            pendingLine[pendingLength++] = data[i];
        }
    }
    return (int)size;
}

static void* ffInit(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    cfg->use_ino = 1;
    cfg->hard_remove = 1;
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    if (readyFd >= 0) {
        const ssize_t written = write(readyFd, "r", 1);
        (void)written;
        close(readyFd);
        readyFd = -1;
    }
    return NULL;
}

static int ffGetattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    if (isControl(path)) {
        memset(st, 0, sizeof *st);
        st->st_mode = S_IFREG | 0600;
        st->st_nlink = 1;
        st->st_ino = 1;
        return 0;
    }
    struct rule* r = hit("getattr", path, NULL);
    if (r != NULL)
        return -r->error;
    const int res = fi != NULL ? fstat((int)fi->fh, st)
                               : fstatat(backing, rel(path), st, AT_SYMLINK_NOFOLLOW);
    return res == 0 ? 0 : -errno;
}

static int ffAccess(const char* path, int mask)
{
    if (isControl(path))
        return 0;
    return faccessat(backing, rel(path), mask, AT_EACCESS) == 0 ? 0 : -errno;
}

static int ffReaddir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                     struct fuse_file_info* fi, enum fuse_readdir_flags flags)
{
    (void)offset;
    (void)fi;
    (void)flags;
    const int fd = openat(backing, rel(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    DIR* dir = fdopendir(fd);
    if (dir == NULL) {
        close(fd);
        return -errno;
    }
    for (struct dirent* entry; (entry = readdir(dir)) != NULL;)
        fill(buf, entry->d_name, NULL, 0, 0);
    closedir(dir);
    return 0;
}

static int ffMkdir(const char* path, mode_t mode)
{
    return mkdirat(backing, rel(path), mode) == 0 ? 0 : -errno;
}

static int ffRmdir(const char* path)
{
    return unlinkat(backing, rel(path), AT_REMOVEDIR) == 0 ? 0 : -errno;
}

static int ffUnlink(const char* path)
{
    struct rule* r = hit("unlink", path, NULL);
    if (r != NULL && r->action == ACT_FAIL)
        return -r->error;
    if (unlinkat(backing, rel(path), 0) != 0)
        return -errno;
    return r != NULL ? -r->error : 0;
}

static int ffRename(const char* from, const char* to, unsigned int flags)
{
    struct rule* r = hit(flags != 0 ? "rename2" : "rename", from, to);
    if (r != NULL && r->action == ACT_FAIL)
        return -r->error;
    if (renameat2(backing, rel(from), backing, rel(to), flags) != 0)
        return -errno;
    return r != NULL ? -r->error : 0;
}

static int ffLink(const char* from, const char* to)
{
    struct rule* r = hit("link", from, to);
    if (r != NULL && r->action == ACT_FAIL)
        return -r->error;
    if (linkat(backing, rel(from), backing, rel(to), 0) != 0)
        return -errno;
    return r != NULL ? -r->error : 0;
}

static int ffChmod(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    const int res = fi != NULL ? fchmod((int)fi->fh, mode) : fchmodat(backing, rel(path), mode, 0);
    return res == 0 ? 0 : -errno;
}

static int ffChown(const char* path, uid_t uid, gid_t gid, struct fuse_file_info* fi)
{
    const int res = fi != NULL ? fchown((int)fi->fh, uid, gid)
                               : fchownat(backing, rel(path), uid, gid, AT_SYMLINK_NOFOLLOW);
    return res == 0 ? 0 : -errno;
}

static int ffTruncate(const char* path, off_t size, struct fuse_file_info* fi)
{
    if (isControl(path))
        return 0;
    struct rule* r = hit("truncate", path, NULL);
    if (r != NULL && r->action == ACT_FAIL)
        return -r->error;
    int res;
    if (fi != NULL) {
        res = ftruncate((int)fi->fh, size);
    } else {
        const int fd = openat(backing, rel(path), O_WRONLY | O_CLOEXEC);
        res = fd < 0 ? -1 : ftruncate(fd, size);
        if (fd >= 0)
            close(fd);
    }
    if (res != 0)
        return -errno;
    return r != NULL ? -r->error : 0;
}

static int ffUtimens(const char* path, const struct timespec times[2], struct fuse_file_info* fi)
{
    struct rule* r = hit("utimens", path, NULL);
    if (r != NULL && r->action == ACT_FAIL)
        return -r->error;
    struct timespec kept[2] = {times[0], times[1]};
    for (int i = 0; r != NULL && r->action == ACT_COARSE && i < 2; ++i)
        if (kept[i].tv_nsec != UTIME_OMIT && kept[i].tv_nsec != UTIME_NOW) {
            kept[i].tv_sec -= kept[i].tv_sec % 2;
            kept[i].tv_nsec = 0;
        }
    const int res = fi != NULL ? futimens((int)fi->fh, kept)
                               : utimensat(backing, rel(path), kept, AT_SYMLINK_NOFOLLOW);
    if (res != 0)
        return -errno;
    return r != NULL && r->action != ACT_COARSE ? -r->error : 0;
}

static int ffOpen(const char* path, struct fuse_file_info* fi)
{
    if (isControl(path)) {
        fi->direct_io = 1;
        fi->fh = (uint64_t)-1;
        return 0;
    }
    struct rule* r = hit("open", path, NULL);
    if (r != NULL)
        return -r->error;
    const int fd = openat(backing, rel(path), fi->flags & ~O_NOFOLLOW);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int ffCreate(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    struct rule* r = hit("create", path, NULL);
    if (r != NULL && r->action == ACT_FAIL)
        return -r->error;
    const int fd = openat(backing, rel(path), fi->flags, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    if (r != NULL) {
        close(fd);
        return -r->error;
    }
    return 0;
}

static int ffRead(const char* path, char* buf, size_t size, off_t offset,
                  struct fuse_file_info* fi)
{
    if (isControl(path)) {
        char text[32];
        const int length = snprintf(text, sizeof text, "%ld\n", faultsAnswered);
        if (offset >= length)
            return 0;
        const size_t n = (size_t)length - (size_t)offset < size ? (size_t)length - (size_t)offset
                                                                 : size;
        memcpy(buf, text + offset, n);
        return (int)n;
    }
    struct rule* r = hit("read", path, NULL);
    if (r != NULL && r->action == ACT_FAIL)
        return -r->error;
    if (r != NULL && r->action == ACT_SHORT)
        size = size / 2 > 0 ? size / 2 : 1;
    const ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int ffWrite(const char* path, const char* buf, size_t size, off_t offset,
                   struct fuse_file_info* fi)
{
    if (isControl(path))
        return controlWrite(buf, size);
    struct rule* r = hit("write", path, NULL);
    if (r != NULL && r->after > 0) {
        /* A volume that fills up: the bytes that fit, then the error. */
        const long long room = r->after - r->passed;
        if (room <= 0) {
            ++r->hits;
            ++faultsAnswered;
            return -r->error;
        }
        if ((long long)size > room)
            size = (size_t)room;
        r->passed += (long long)size;
        r = NULL;
    }
    if (r != NULL && r->action == ACT_FAIL)
        return -r->error;
    const ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    if (n < 0)
        return -errno;
    return r != NULL ? -r->error : (int)n;
}

static int ffStatfs(const char* path, struct statvfs* st)
{
    (void)path;
    return fstatvfs(backing, st) == 0 ? 0 : -errno;
}

static int ffFlush(const char* path, struct fuse_file_info* fi)
{
    if (isControl(path))
        return 0;
    struct rule* r = hit("flush", path, NULL);
    if (r != NULL && r->action == ACT_FAIL)
        return -r->error;
    const int copy = dup((int)fi->fh);
    if (copy < 0 || close(copy) != 0)
        return -errno;
    return r != NULL ? -r->error : 0;
}

static int ffRelease(const char* path, struct fuse_file_info* fi)
{
    if (!isControl(path))
        close((int)fi->fh);
    return 0;
}

static int ffFsync(const char* path, int datasync, struct fuse_file_info* fi)
{
    if (isControl(path))
        return 0;
    struct rule* r = hit("fsync", path, NULL);
    if (r != NULL && r->action == ACT_FAIL)
        return -r->error;
    const int res = datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh);
    if (res != 0)
        return -errno;
    return r != NULL ? -r->error : 0;
}

static const struct fuse_operations operations = {
    .getattr = ffGetattr,
    .mkdir = ffMkdir,
    .unlink = ffUnlink,
    .rmdir = ffRmdir,
    .rename = ffRename,
    .link = ffLink,
    .chmod = ffChmod,
    .chown = ffChown,
    .truncate = ffTruncate,
    .open = ffOpen,
    .read = ffRead,
    .write = ffWrite,
    .statfs = ffStatfs,
    .flush = ffFlush,
    .release = ffRelease,
    .fsync = ffFsync,
    .readdir = ffReaddir,
    .init = ffInit,
    .access = ffAccess,
    .create = ffCreate,
    .utimens = ffUtimens,
};

int main(int argc, char* argv[])
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s BACKING MOUNTPOINT [--ready-fd=N] [fuse options]\n", argv[0]);
        return 2;
    }
    backing = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (backing < 0) {
        perror(argv[1]);
        return 2;
    }
    /* Single-threaded, so a fault hits exactly the call it names. */
    char* args[64];
    int count = 0;
    args[count++] = argv[0];
    args[count++] = argv[2];
    args[count++] = "-s";
    args[count++] = "-o";
    args[count++] = "fsname=tarnvell-faultfs,subtype=faultfs";
    for (int i = 3; i < argc && count < 63; ++i) {
        if (strncmp(argv[i], "--ready-fd=", 11) == 0)
            readyFd = atoi(argv[i] + 11);
        else
            args[count++] = argv[i];
    }
    args[count] = NULL;
    return fuse_main(count, args, &operations, NULL);
}
