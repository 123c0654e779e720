#include "warmup.h"

#include <QBuffer>
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFontDatabase>
#include <QImageReader>

namespace kb {

std::jthread warmUpToolkit() {
    return std::jthread([] {
        // The font database is read from the font configuration the first time any text is measured.
        QFontDatabase::families();
        // The toolkit keeps the session bus once looked up (or found missing), and its plugins once loaded;
        // the menu bar then finds both done, or waits only for the rest.
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (QDBusConnectionInterface* iface = bus.interface())
            iface->isServiceRegistered(QStringLiteral("com.canonical.AppMenu.Registrar"));
        // Reading an image by its content asks every image plugin, which loads them all.
        QByteArray empty;
        QBuffer device(&empty);
        device.open(QIODevice::ReadOnly);
        QImageReader(&device).canRead();
    });
}

}  // namespace kb
