// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// A small UI Automation client, as a Windows screen reader is one: finds the
// top-level window titled by its argument, walks its tree in the control
// view and prints each element, one a line: its depth, its control type id
// and its name (UTF-8). Each step is printed before it is taken, so that a
// client that freezes shows where. Exits 1 if no such window is found.
// Usage: uia_walk.exe TITLE

#include <windows.h>

#include <ole2.h>
#include <uiautomation.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t *text)
{
    if (text == nullptr)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

void say(const char *format, const std::string &text = {})
{
    std::printf(format, text.c_str());
    std::fflush(stdout);
}

void walk(IUIAutomationTreeWalker *walker, IUIAutomationElement *element, int depth)
{
    BSTR name = nullptr;
    CONTROLTYPEID type = 0;
    element->get_CurrentName(&name);
    element->get_CurrentControlType(&type);
    std::printf("%d %d ", depth, static_cast<int>(type));
    say("%s\n", utf8(name));
    SysFreeString(name);
    if (depth > 12)
        return;
    say("(children of the element above)\n");
    IUIAutomationElement *child = nullptr;
    HRESULT result = walker->GetFirstChildElement(element, &child);
    if (FAILED(result))
        std::printf("(no first child: 0x%08lx)\n", static_cast<unsigned long>(result));
    while (child != nullptr) {
        walk(walker, child, depth + 1);
        IUIAutomationElement *next = nullptr;
        result = walker->GetNextSiblingElement(child, &next);
        if (FAILED(result))
            std::printf("(no next sibling: 0x%08lx)\n", static_cast<unsigned long>(result));
        child->Release();
        child = next;
    }
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: uia_walk.exe TITLE\n");
        return 2;
    }
    HWND window = nullptr;
    for (int tries = 0; tries < 100 && window == nullptr; ++tries) {
        window = FindWindowW(nullptr, argv[1]);
        if (window == nullptr)
            Sleep(100);
    }
    if (window == nullptr) {
        std::fprintf(stderr, "uia_walk: no window titled so\n");
        return 1;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IUIAutomation *automation = nullptr;
    if (FAILED(CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IUIAutomation, reinterpret_cast<void **>(&automation)))) {
        std::fprintf(stderr, "uia_walk: no UI Automation (CUIAutomation)\n");
        return 1;
    }
    say("(the window's element)\n");
    IUIAutomationElement *root = nullptr;
    if (FAILED(automation->ElementFromHandle(window, &root)) || root == nullptr) {
        std::fprintf(stderr, "uia_walk: no element for the window\n");
        return 1;
    }
    {
        BSTR name = nullptr;
        CONTROLTYPEID type = 0;
        root->get_CurrentName(&name);
        root->get_CurrentControlType(&type);
        std::printf("0 %d ", static_cast<int>(type));
        say("%s\n", utf8(name));
        SysFreeString(name);
    }
    // The control view, as screen readers walk it; the raw view where that
    // is not there.
    IUIAutomationTreeWalker *walker = nullptr;
    HRESULT result = automation->get_ControlViewWalker(&walker);
    if (FAILED(result) || walker == nullptr) {
        std::printf("(no control view walker: 0x%08lx; the raw view's)\n",
                    static_cast<unsigned long>(result));
        result = automation->get_RawViewWalker(&walker);
    }
    if (FAILED(result) || walker == nullptr) {
        // No walker at all: every element below the window, found at once.
        std::printf("(no raw view walker: 0x%08lx; every descendant found at once)\n",
                    static_cast<unsigned long>(result));
        IUIAutomationCondition *all = nullptr;
        IUIAutomationElementArray *found = nullptr;
        result = automation->CreateTrueCondition(&all);
        if (SUCCEEDED(result))
            result = root->FindAll(TreeScope_Descendants, all, &found);
        if (FAILED(result) || found == nullptr) {
            std::fprintf(stderr, "uia_walk: no descendants found: 0x%08lx\n",
                         static_cast<unsigned long>(result));
            return 1;
        }
        int count = 0;
        found->get_Length(&count);
        for (int i = 0; i < count; ++i) {
            IUIAutomationElement *element = nullptr;
            found->GetElement(i, &element);
            BSTR name = nullptr;
            CONTROLTYPEID type = 0;
            element->get_CurrentName(&name);
            element->get_CurrentControlType(&type);
            std::printf("1 %d ", static_cast<int>(type));
            say("%s\n", utf8(name));
            SysFreeString(name);
            element->Release();
        }
        say("(found)\n");
        return 0;
    }
    walk(walker, root, 0);
    say("(walked)\n");
    walker->Release();
    root->Release();
    automation->Release();
    CoUninitialize();
    return 0;
}
