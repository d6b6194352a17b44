package games.latchworks;

import org.libsdl.app.SDLActivity;

/** The game's activity: SDL's, with the game's native libraries and portrait locked. */
public class LatchworksActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        // Loaded in this order; libmain.so is the game, built by the top-level CMakeLists.txt.
        return new String[] {"SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf", "main"};
    }
}
