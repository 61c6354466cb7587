/*
 * Runs the per-frame input step and answers key queries by turning operations into key-pad
 * indices. Init must come first to create the service, then Enable(true), since Update does
 * nothing while disabled. The on-screen key map is switched separately, through a nesting depth
 * shared by the start, push and pop calls.
 */
#include "Game/engine/event/CEventManager.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/CKeyPad.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/event/CVisualKeyService.h"

#include <cmath>

CEventManager::CEventManager()
    : m_service(nullptr), m_holdOn(true), m_enabled(false), m_disableDepth(1), m_targetSel(1)
{
}

CEventManager::~CEventManager()
{
    delete m_service;
}

void CEventManager::Init()
{
    m_enabled = false;
    CTouchPad::Init();
    // Deleting the old service lets Init run again; the new one starts disabled whatever the
    // depth.
    delete m_service;
    m_service = new CVisualKeyService(this);
}

void CEventManager::Enable(bool on)
{
    m_enabled = on;
    if (on)
        CTouchPad::Start();
    else
        CTouchPad::Stop();
}

void CEventManager::Update(int frameMs)
{
    if (!m_enabled)
        return;
    if (m_service)
        m_service->Update(frameMs);
    CKeyPad::update(0);
}

bool CEventManager::IsPressed(EVENT_OPERATION_DEFINE op)
{
    return CKeyPad::wasKeyPressed(CEventUtil::ConvertOperationToKeyCode(op));
}

bool CEventManager::IsHold(EVENT_OPERATION_DEFINE op, int frames)
{
    return CKeyPad::isKeyDown(CEventUtil::ConvertOperationToKeyCode(op), frames);
}

bool CEventManager::IsAnyKeyPressed()
{
    return CKeyPad::isAnyKeyDown() >= 0;
}

bool CEventManager::IsAnyKeyReleased()
{
    return CKeyPad::wasAnyKeyReleased() >= 0;
}

void CEventManager::StartVisualKeyMap()
{
    // Drops all outstanding disables at once, however many pushes were made.
    m_disableDepth = 0;
    if (m_service)
        m_service->SetEnable(true);
}

void CEventManager::PushVisualKeyMapDisable()
{
    const int before = m_disableDepth++;
    if (before >= 0 && m_service)
        m_service->SetEnable(false);
}

void CEventManager::PopVisualKeyMapDisable()
{
    // Nested disables need matching pops: depth 2 falls to 1 and stays off, 1 falls to 0 and
    // enables. Clamping keeps a surplus pop from going negative.
    if (--m_disableDepth <= 0) {
        m_disableDepth = 0;
        if (m_service)
            m_service->SetEnable(true);
    }
}

bool CEventManager::CheckMoveFinger(eng::core::rect<int> area, float, float& distance, bool& positive,
                                    bool horizontal, int touch)
{
    distance = 0;
    int fx = 0, fy = 0;
    if (!CTouchPad::IsPadTouched() || !CTouchPad::GetFirstTouchPoint(touch, fx, fy))
        return false;
    if (fx < area.UpperLeftCorner.X || fx > area.LowerRightCorner.X || fy < area.UpperLeftCorner.Y ||
        fy > area.LowerRightCorner.Y)
        return false;
    int x = 0, y = 0, lx = 0, ly = 0;
    CTouchPad::GetTouchPoint(touch, x, y);
    CTouchPad::GetLastTouchPoint(touch, lx, ly);
    const float dx = (float)(x - lx);
    const float dy = (float)(y - ly);
    const float length = std::sqrt(dx * dx + dy * dy);
    // A tie counts as horizontal.
    const bool vertical = dy * dy > dx * dx;
    // On an axis mismatch, positive keeps the caller's value.
    if (horizontal && !vertical)
        positive = dx > 0;
    else if (!horizontal && vertical)
        positive = dy > 0;
    // Uses the full length, not one component: a move of (3, 4) is vertical and gives 5 /
    // scaling_Y.
    distance = vertical ? length / scaling_Y : length / scaling_X;
    return length > 0 && horizontal != vertical;
}
