#pragma once
// The developer console: a chat line starting with "/" is offered here first while cheats are
// enabled; a recognised command is carried out instead of being sent.

class CCheatParser {
public:
    static constexpr int kTokens = 8;
    static constexpr int kTokenSize = 128; // 127 characters and the terminating zero

    // 1 when the line was a command (the caller does not send it), 0 otherwise.
    static int ParseCheatCommand(const char* line);

    // The last command's tokens; slots it did not fill are empty.
    static char s_cmdArray[kTokens][kTokenSize];
    static int s_cmdNb;

private:
    static void Tokenise(const char* line);
    static int Run();
};

// Set by the game server's configuration: chat lines starting with "/" go to the console.
extern bool s_cheatEnable;
