#pragma once
// The account file "AUD.DAT": the log-in mode byte, the int32 count of accounts, then per
// account its name, password, linked file and role (each an int32 byte count and the bytes)
// and its int32 rights word; little-endian, no header. The password field is as
// admin/password_hash.h describes it.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// One account, fields in the order of the in-memory record (the file puts the linked file
// before the role).
struct account_s {
    QByteArray name;        // compared exactly
    QByteArray password;    // empty, a salted hash, or older clear text
    int32_t rights = 0;
    QByteArray role;
    QByteArray linked_file; // preset manager file opened after the log-in; may be empty
};

struct account_file_s {
    uint8_t login_mode = 0;
    std::vector<account_s> accounts; // in file order
};

// Limits of a readable file; a larger count or length is refused as damaged.
constexpr qsizetype kAccountFileMaxBytes = 1 << 20;
constexpr int32_t kMaxAccounts = 100;
constexpr int32_t kMaxAccountText = 1024;  // name, password, role
constexpr int32_t kMaxAccountPath = 4096;  // linked file

struct account_read_result_s {
    bool ok = false;
    account_file_s file;
    QString error;        // what is wrong, for a refused file
    qsizetype offset = 0; // where it was found
};

// Reads the bytes of an account file. Every count and length is checked against the bytes
// left and the limits above; the first fault refuses the whole file. A log-in mode other than
// 0 counts as 1; bytes after the last account are ignored.
account_read_result_s read_account_bytes(const QByteArray& bytes);

// The bytes of an account file, fields exactly as given (passwords are not changed here).
QByteArray write_account_bytes(uint8_t login_mode, const std::vector<account_s>& accounts);

// Reads a file: only a regular file of at most kAccountFileMaxBytes. False with *error naming
// the file when it cannot be read.
bool load_account_file_bytes(const QString& path, QByteArray& bytes, QString* error);
// Writes a file in full or not at all (the old file stays when writing fails), readable and
// writable by its owner only (mode 0600, also while it is written; an older file readable by
// others is tightened). False with *error naming the file and the system's reason.
bool save_account_file_bytes(const QString& path, const QByteArray& bytes, QString* error);
