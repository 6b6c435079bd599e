/*
 * Holds one web engine and one notification object for all users of the configuration, both
 * guarded by the same recursive mutex. The engine is made on the first request and kept until
 * destruction; each getter hands out an added reference that the caller must release.
 */
#include "module/webkit_config.h"

#include "foundation/services.h"

CWebKitConfiguration::CWebKitConfiguration() { vSetFournisseurNotification(this, nullptr); }

CWebKitConfiguration::~CWebKitConfiguration() {
    vSetFournisseurNotification(nullptr, this);
    if (m_pMoteur) m_pMoteur->vRelease();
    if (m_pNotification) m_pNotification->vRelease();
}

void CWebKitConfiguration::vSetNotification(INotificationWebKit* pNotification) {
    std::lock_guard<std::recursive_mutex> verrou(m_mutex);
    if (pNotification == m_pNotification) return;
    // The new reference is taken before the old one is released; either may be null, and passing
    // null clears the notification.
    if (pNotification) pNotification->vAddRef();
    if (m_pNotification) m_pNotification->vRelease();
    m_pNotification = pNotification;
}

INotificationWebKit* CWebKitConfiguration::pGetNotification() {
    std::lock_guard<std::recursive_mutex> verrou(m_mutex);
    if (m_pNotification) m_pNotification->vAddRef();
    return m_pNotification;
}

TVRWebKit::ITVRMoteur* CWebKitConfiguration::pGetMoteur(CXError* pclErreur) {
    std::lock_guard<std::recursive_mutex> verrou(m_mutex);
    // A failed attempt leaves the member null, so the next call starts over.
    if (m_pMoteur == nullptr) {
        auto* pInterface = new TVRWebKit::CTVRInterface;
        if (pInterface->bInitialise(pclErreur) && gpServiceComposantes != nullptr) {
            m_pMoteur = static_cast<TVRWebKit::ITVRMoteur*>(gpServiceComposantes->pGetComposante(
                TVRWebKit::kNumeroMoteur, TVRWebKit::kVersionMoteur, TVRWebKit::kNomMoteur, pclErreur));
            if (m_pMoteur) m_pMoteur->vSetInterface(pInterface);
        }
        // Given back on success and failure alike; this function keeps no reference to the
        // interface.
        pInterface->vRelease();
        if (m_pMoteur == nullptr) return nullptr;
    }
    m_pMoteur->vAddRef();
    return m_pMoteur;
}
