precision mediump float;
uniform sampler2D Layer;
uniform sampler2D Mask;
varying vec4 vColor;
varying vec2 vLayer;
varying vec2 vMask;
void main()
{
    vec4 c = texture2D(Layer, vLayer) * vColor;
    gl_FragColor = vec4(c.rgb, texture2D(Mask, vMask).a);
}
