precision mediump float;
uniform sampler2D Base;
uniform sampler2D Shadow;
varying vec2 vLayer;
varying vec2 vMask;
void main()
{
    float a = texture2D(Shadow, vMask).a * texture2D(Base, vLayer).a;
    gl_FragColor = vec4(0.0, 0.0, 0.0, a);
}
