/*
 * Reads and writes the program's int and text settings by section and entry through QSettings.
 * Every call builds a fresh Settings object. That object opens the native per-user store under the
 * company and title names, or an INI file when SetProfilePath has set a path. The path is read
 * under a mutex, so another thread may change it. Keys take the form "section/entry", and each
 * write syncs at once and reports failure through QSettings' status.
 */
#include "platform/afx/Profile.h"

#include <QSettings>
#include <QString>
#include <mutex>
#include <optional>
#include <string>

#include "platform/afx/AppName.h"

namespace {

std::mutex g_pathMutex;
std::string g_path; // empty: the user's profile

std::string profilePath()
{
    std::lock_guard lock(g_pathMutex);
    return g_path;
}

// One QSettings per call: instances on the same file share Qt's cache and stay consistent.
class Settings {
public:
    Settings()
    {
        // The path is copied out once under the lock, so a concurrent SetProfilePath cannot change
        // which store this object opens.
        const std::string path = profilePath();
        if (path.empty())
            m_settings.emplace(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(kCompanyName),
                               QString::fromUtf8(kAppTitle));
        else
            m_settings.emplace(QString::fromStdString(path), QSettings::IniFormat);
    }
    QSettings& operator*() { return *m_settings; }
    QSettings* operator->() { return &*m_settings; }

private:
    // Held in an optional because the two QSettings constructors differ and a QObject cannot be
    // assigned; emplace builds the chosen one in place.
    std::optional<QSettings> m_settings;
};

QString key(const char* section, const char* entry)
{
    // Example: section "Window" and entry "Left" give the key "Window/Left", which QSettings
    // treats as a group and a value.
    return QString::fromUtf8(section) + QLatin1Char('/') + QString::fromUtf8(entry);
}

BOOL store(const char* section, const char* entry, const QVariant& value)
{
    Settings s;
    s->setValue(key(section, entry), value);
    // sync writes through before the status check, so a failed write is reported here as FALSE.
    s->sync();
    return s->status() == QSettings::NoError ? TRUE : FALSE;
}

} // namespace

int GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    Settings s;
    const QVariant v = s->value(key(section, entry));
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    // The value is read as trimmed text. A stored " 42 " gives 42, while "4x" fails and gives the
    // default.
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : defaultValue;
}

BOOL WriteProfileInt(const char* section, const char* entry, int value)
{
    return store(section, entry, value);
}

CString GetProfileString(const char* section, const char* entry, const char* defaultValue)
{
    Settings s;
    const QVariant v = s->value(key(section, entry));
    if (!v.isValid())
        return CString(defaultValue ? defaultValue : "");
    return CString(v.toString().toStdString());
}

BOOL WriteProfileString(const char* section, const char* entry, const char* value)
{
    return store(section, entry, QString::fromUtf8(value ? value : ""));
}

void SetProfilePath(const char* path)
{
    std::lock_guard lock(g_pathMutex);
    // A null path counts as empty and switches back to the user's store.
    g_path = path ? path : "";
}
